/*
 * Carries one attribute, given as name and value, into a status or a status change. The name picks
 * the setter by a chain of prefix tests without regard to case, and the value is converted on the
 * way for flags and rights. Names that match nothing are ignored, and so is a null name; a null
 * value is treated as an empty one. The caller passes the attributes one by one, and their order
 * matters where values are added or replaced.
 */
#include "jobs/status_attributes.h"

#include "base/text_scan.h"
#include "jobs/change_status_def.h"
#include "jobs/status_def.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Only the start has to match, so "Name" also accepts "NAME2". A text shorter than the word fails
// at its terminator.
bool BeginsWith(const char* text, const char* word) {
    return strncasecmp(text, word, std::strlen(word)) == 0;
}

// The word followed by exactly one digit, or (when bareAllowed) by nothing.
bool IsSlotName(const char* name, const char* word, bool bareAllowed) {
    const std::size_t length = std::strlen(word);
    if (strncasecmp(name, word, length) != 0)
        return false;
    const char* rest = name + length;
    if (*rest == '\0')
        return bareAllowed;
    // "Condition3" passes, "Condition12" does not. The cast is needed because isdigit is undefined
    // for negative char values.
    return std::isdigit(static_cast<unsigned char>(rest[0])) && rest[1] == '\0';
}

// The rights definition replaces the rights of its kind; unknown items name the status.
void ReadRights(RightArgs& rights, const StatusDef& status, const char* value) {
    if (empty(value))
        return;
    // Without this the new items would be added to the rights read earlier. A blank value has
    // already returned and keeps those.
    rights.Clear();
    // The key goes into a format: its own percent signs are written doubled.
    std::string key;
    // A key such as "50%" is written as "50%%", which leaves the "%s" as the only placeholder for
    // Parse to fill.
    for (const char c : status.GetKey().empty() ? std::string("<<unknown>>") : status.GetKey())
        key += c == '%' ? std::string("%%") : std::string(1, c);
    const std::string format =
        "Status configuration at \"" + key + "\": right definition: unknown argument \"%s\"";
    rights.Parse(value, format.c_str());
}

// Any other value, a blank one included, leaves the setting as it was.
void ReadKeepLock(StatusDef& status, const char* value) {
    if (value[0] == '1' || BeginsWith(value, "true"))
        status.SetKeepLock(true);
    else if (value[0] == '0' || BeginsWith(value, "false"))
        status.SetKeepLock(false);
}

bool ReadChangeFlag(const char* value) {
    if (empty(value))
        return false;
    // The whole leading number has to be 1: "10" is false here, while ReadKeepLock looks at the
    // first character only and takes it as true.
    return std::strtol(value, nullptr, 10) == 1 || BeginsWith(value, "true");
}

} // namespace

void ReadStatusAttribute(StatusDef& status, const char* name, const char* value) {
    if (name == nullptr)
        return;
    if (value == nullptr)
        value = "";
    // A blank value keeps the earlier name, icon and rights, but clears the default, OnEnter and
    // OnChange.
    const bool blank = empty(value) != 0;
    if (BeginsWith(name, "Name")) {
        if (!blank)
            status.SetNameText(value);
    } else if (BeginsWith(name, "Default")) {
        status.SetDefault(blank ? "" : value);
    } else if (BeginsWith(name, "Icon")) {
        if (!blank)
            status.SetIcon(value);
    } else if (BeginsWith(name, "OnEnter")) {
        status.SetOnEnter(blank ? "" : value);
    } else if (BeginsWith(name, "OnChangeRights")) {
        // This test must stand before the one for OnChange, whose prefix would match
        // "OnChangeRights" as well and store the rights as a command.
        ReadRights(status.OnChangeRights(), status, value);
    } else if (BeginsWith(name, "OnChange")) {
        status.SetOnChange(blank ? "" : value);
    } else if (BeginsWith(name, "setRights")) {
        ReadRights(status.SetRights(), status, value);
    } else if (BeginsWith(name, "KeepLock")) {
        ReadKeepLock(status, value);
    }
}

void ReadChangeStatusAttribute(ChangeStatusDef& change, const char* name, const char* value) {
    if (name == nullptr)
        return;
    if (value == nullptr)
        value = "";
    const bool blank = empty(value) != 0;
    if (BeginsWith(name, "Name")) {
        if (!blank)
            change.SetNameText(value);
    } else if (IsSlotName(name, "Condition", false)) {
        // The digit only makes the attribute names distinct; conditions and commands are added in
        // the order in which they arrive.
        if (!blank)
            change.AddCondition(value);
    } else if (IsSlotName(name, "Command", true)) {
        if (!blank)
            change.AddCommand(value);
    } else if (BeginsWith(name, "Backward")) {
        // A blank flag is stored as false, so it overrides an earlier true.
        change.SetBackward(ReadChangeFlag(value));
    } else if (BeginsWith(name, "Import")) {
        change.SetImport(ReadChangeFlag(value));
    }
}
