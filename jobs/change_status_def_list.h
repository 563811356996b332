#pragma once
// ChangeStatusDefList: a cursor over transitions of the session's status model: those that apply
// to a record from a source status (at most 128, selected by the model), or all of them. It gives
// the texts the substitutions make of them and carries out the transition at the cursor. The
// entries belong to the model and stay valid for the session's life; the list owns only its
// array and its source key. One thread uses a list.

#include "jobs/change_status_def.h"
#include "script/subst_status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class StatusConfig;

class ChangeStatusDefList : public ISubstStatusChanges {
public:
    // The capacity of a selecting list.
    static constexpr int kCapacity = 128;

    // The transitions of the model that apply to the record of the context from the source key
    // (Select).
    ChangeStatusDefList(VTL_DB_WD* context, StatusConfig& config, const char* sourceKey);
    // Every transition of the model in table order; its source key is "xx_dummy_xx".
    static std::unique_ptr<ChangeStatusDefList> All(StatusConfig& config);

    // -2 without a source key (the list unchanged); else the list of the transitions that apply
    // from the key, cursor on the first: 0 when there is one, -1 when there is none.
    int Select(VTL_DB_WD* context, const char* sourceKey);
    // Cursor to the first entry: 0, or -1 for an empty list.
    int First();
    // The cursor one on: its new index, or -1 past the end.
    int Next();
    // A valid index becomes the cursor and is returned; otherwise the old cursor when it is valid,
    // else -1.
    int Seek(int index);
    int Count() const { return static_cast<int>(m_entries.size()); }
    const std::string& GetSourceKey() const { return m_sourceKey; }

    std::optional<std::string> GetTargetKeysText() const override;
    std::optional<std::string> GetIdsText(int filter) const override;
    int SeekById(std::uint32_t id) override;
    const char* GetTargetKey() const override;
    const char* GetName() const override;
    bool IsBackward() const override;
    bool IsImport() const override;
    // The id of the entry at the cursor; 0 past the end.
    std::uint32_t GetId() const;
    // Carries out the transition at the cursor for the context (Execute_ChangeStatus): its
    // result; -1 past the end.
    int ExecuteCurrent(VTL_DB_WD* context);

private:
    explicit ChangeStatusDefList(StatusConfig& config);
    // The entry at the cursor, or null past the end.
    const ChangeStatusDef* current() const;

    StatusConfig& m_config;
    std::string m_sourceKey;
    std::size_t m_cursor = 0;
    std::vector<const ChangeStatusDef*> m_entries;
};
