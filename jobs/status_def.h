#pragma once
// StatusDef: one status of the session's status model: its key as records store it in STATUSKEY,
// its name (a text id) and the display name made of it on first use, the start condition, the
// icon, the commands run on entering and leaving, the rights set on entering and leaving and the
// KeepLock flag. Owned by the model; used on the session's thread.

#include "base/rights_letters.h"

#include <optional>
#include <string>

struct ISession;

class StatusDef {
public:
    // The icon of a status that has none.
    static constexpr const char* kDefaultIcon = "sta00000.ico";

    // The session (may be null) expands the name's text ids.
    StatusDef(ISession* session, std::string key);
    StatusDef(const StatusDef&) = delete;
    StatusDef& operator=(const StatusDef&) = delete;

    // Whether a caller's key names this status: the key begins with this status's key, case
    // ignored. A blank key and a status without key match nothing.
    bool Matches(const char* key) const;

    const std::string& GetKey() const { return m_key; }
    const std::string& GetNameText() const { return m_nameText; }
    // The name text with its "#Tx" ids replaced from the session's texts; a copy of the name
    // text when that gives nothing. Computed on the first call and kept.
    const std::string& GetDisplayName() const;
    const std::string& GetDefault() const { return m_default; }
    // The icon, kDefaultIcon when the status has none.
    const char* GetIcon() const;
    const std::string& GetOnEnter() const { return m_onEnter; }
    const std::string& GetOnChange() const { return m_onChange; }
    bool GetKeepLock() const { return m_keepLock; }
    // The rights set on entering and on leaving; empty when not configured.
    const RightArgs& GetSetRights() const { return m_setRights; }
    const RightArgs& GetOnChangeRights() const { return m_onChangeRights; }
    RightArgs& SetRights() { return m_setRights; }
    RightArgs& OnChangeRights() { return m_onChangeRights; }

    void SetNameText(std::string text) { m_nameText = std::move(text); }
    void SetDefault(std::string condition) { m_default = std::move(condition); }
    void SetIcon(std::string icon) { m_icon = std::move(icon); }
    void SetOnEnter(std::string command) { m_onEnter = std::move(command); }
    void SetOnChange(std::string command) { m_onChange = std::move(command); }
    void SetKeepLock(bool keep) { m_keepLock = keep; }

private:
    ISession* m_session;
    std::string m_key;
    std::string m_nameText;
    mutable std::optional<std::string> m_displayName;
    std::string m_default;
    std::string m_icon;
    std::string m_onEnter;
    std::string m_onChange;
    bool m_keepLock = false;
    RightArgs m_setRights;
    RightArgs m_onChangeRights;
};

// The expansion of the text ids of a name text by the session's texts: the expanded text, or the
// name text when there is no session or the expansion gives nothing.
std::string ExpandNameText(ISession* session, const std::string& nameText);
// The function a command text calls: its first word (leading white space skipped, quotes and
// brackets keeping blanks inside the word); the rest of the text is not used.
std::string CommandFunctionName(const std::string& command);
