#pragma once
// ChangeStatusDef: one allowed transition of the session's status model, from a source status to
// a target status, with its name (a text id) and the display name made of it on first use, its
// flags, up to ten conditions that must all hold and up to ten commands run by the change. Each
// definition made in the process gets the next id of one process-wide counter (atomic; the first
// is 1). Owned by the model; used on the session's thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct ISession;

class ChangeStatusDef {
public:
    static constexpr int kSlots = 10;

    // The session (may be null) expands the name's text ids.
    ChangeStatusDef(ISession* session, std::string sourceKey, std::string targetKey);
    ChangeStatusDef(const ChangeStatusDef&) = delete;
    ChangeStatusDef& operator=(const ChangeStatusDef&) = delete;

    std::uint32_t GetId() const { return m_id; }
    bool IsBackward() const { return m_backward; }
    bool IsImport() const { return m_import; }
    const std::string& GetSourceKey() const { return m_sourceKey; }
    const std::string& GetTargetKey() const { return m_targetKey; }
    const std::string& GetNameText() const { return m_nameText; }
    // The name text with its text ids expanded: the target key without a name text, a copy of the
    // name text when the expansion gives nothing. Computed on the first call and kept.
    const std::string& GetDisplayName() const;
    // Slot i, or null for a free slot and for i outside 0 to 9.
    const char* GetCondition(int i) const;
    const char* GetCommand(int i) const;

    void SetBackward(bool backward) { m_backward = backward; }
    void SetImport(bool import) { m_import = import; }
    void SetNameText(std::string text) { m_nameText = std::move(text); }
    // Store the text in the next free slot; an eleventh is dropped (false).
    bool AddCondition(std::string condition);
    bool AddCommand(std::string command);

private:
    static bool AddToSlots(std::array<std::string, kSlots>& slots, int& used, std::string text);

    ISession* m_session;
    std::uint32_t m_id;
    bool m_backward = false;
    bool m_import = false;
    std::string m_sourceKey;
    std::string m_targetKey;
    std::string m_nameText;
    mutable std::optional<std::string> m_displayName;
    std::array<std::string, kSlots> m_conditions;
    std::array<std::string, kSlots> m_commands;
    int m_conditionCount = 0;
    int m_commandCount = 0;
};
