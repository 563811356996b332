// The dump of the status model: the time, the status field, every status and every transition
// with their conditions and commands.
#include "base/heap_text.h"
#include "interfaces/session.h"
#include "jobs/status_config.h"
#include "script/expr_symbols.h"

#include <cstring>

namespace {

// A condition that is a bare name: no "(", blank, "|" or "&", and neither TRUE nor FALSE.
bool IsBareName(const char* condition) {
    // "is00001to00002GrpMember" passes, while "isEtype(...)" fails on the bracket and "a && !b()"
    // on the blank. The comparison with TRUE and FALSE is case-sensitive.
    return std::strpbrk(condition, "( |&") == nullptr && std::strcmp(condition, "TRUE") != 0 &&
           std::strcmp(condition, "FALSE") != 0;
}

// The printed expression of the named condition of that name; empty when it has none.
std::string NamedExpression(const char* name) {
    char* printed = dumpfun(nullptr, name);
    std::string text = printed != nullptr ? printed : "";
    // The text has been copied by now, so the printed buffer can be released before the early
    // returns below.
    str_free(&printed);
    const std::string prefix = std::string(name) + "=";
    // The printed form is expected as name, "=", expression. For a name "isX", "isX=a&&b" gives
    // "a&&b" and "isX=(unknown)" gives an empty text; anything that does not start with "isX="
    // counts as no expression.
    if (text.compare(0, prefix.size(), prefix) != 0)
        return "";
    text.erase(0, prefix.size());
    return text == "(unknown)" ? "" : text;
}

void DumpRights(std::FILE* stream, const char* label, const RightArgs& rights) {
    if (rights.IsEmpty())
        return;
    std::fprintf(stream, "\t\t%s:\t", label);
    rights.Print(stream);
    std::fprintf(stream, "\n");
}

void DumpStatus(std::FILE* stream, int number, const StatusDef& status) {
    std::fprintf(stream, "\n%d:", number);
    std::fprintf(stream, "\t%s\n", status.GetKey().c_str());
    // Asking for the display name expands and caches it if nobody has done so yet, so a dump also
    // fixes the names of the model.
    std::fprintf(stream, "\t\t%s - \"%s\"\n", status.GetNameText().c_str(),
                 status.GetDisplayName().c_str());
    if (!status.GetDefault().empty())
        std::fprintf(stream, "\t\tStartStatus:\t%s\n", status.GetDefault().c_str());
    // Printed without a test, because GetIcon falls back to the default icon; a status without one
    // shows "sta00000.ico".
    std::fprintf(stream, "\t\tIconFileName:\t%s\n", status.GetIcon());
    if (!status.GetOnEnter().empty())
        std::fprintf(stream, "\t\tOnEnterCmd:\t%s\n", status.GetOnEnter().c_str());
    if (!status.GetOnChange().empty())
        std::fprintf(stream, "\t\tOnChangeCmd:\t%s\n", status.GetOnChange().c_str());
    DumpRights(stream, "setRights", status.GetSetRights());
    DumpRights(stream, "OnChangeRights", status.GetOnChangeRights());
}

void DumpChange(std::FILE* stream, ISession* session, int number, const ChangeStatusDef& change) {
    std::fprintf(stream, "\n%d:", number);
    std::fprintf(stream, "\t%s  ->  %s\n", change.GetSourceKey().c_str(),
                 change.GetTargetKey().c_str());
    std::fprintf(stream, "\t\t%s - \"%s\"\n", change.GetNameText().c_str(),
                 change.GetDisplayName().c_str());
    if (change.IsBackward())
        std::fprintf(stream, "\t\tbackward\n");
    if (change.IsImport())
        std::fprintf(stream, "\t\timport\n");
    // The slots are read up to the first null. The heading is printed with the first condition, so
    // a transition without conditions gets none.
    for (int i = 0; const char* condition = change.GetCondition(i); ++i) {
        if (i == 0)
            std::fprintf(stream, "\t\tCondtion:\n");
        // Only bare names are looked up; a compound condition already shows its expression and is
        // printed as it stands.
        const std::string expression = IsBareName(condition) ? NamedExpression(condition) : "";
        if (!expression.empty())
            std::fprintf(stream, "\t\t\t%s -> (%s)\n", condition, expression.c_str());
        else
            std::fprintf(stream, "\t\t\t%s\n", condition);
    }
    for (int i = 0; const char* command = change.GetCommand(i); ++i) {
        if (i == 0)
            std::fprintf(stream, "\t\tCommand:\n");
        // A command may contain text ids. The expansion is shown after an arrow only when it
        // differs; without a session it equals the command and the line stays short.
        const std::string expanded = ExpandNameText(session, command);
        if (expanded != command)
            std::fprintf(stream, "\t\t\t%s -> \"%s\"\n", command, expanded.c_str());
        else
            std::fprintf(stream, "\t\t\t%s\n", command);
    }
}

} // namespace

// Entries are numbered from 1 while the model's indexes start at 0, so entry 1 is the status at
// index 0. Each list is preceded by its count.
void StatusConfig::Dump(std::FILE* stream, std::time_t now) const {
    // ctime form: English names in every locale.
    char date[64] = "";
    // ctime_r needs room for at least 26 characters and ends its text with a line break, so the
    // print below leaves an empty line after the date. If it fails, the initial empty text is
    // meant to stand in.
    ctime_r(&now, date);
    std::fprintf(stream, "%s\n", date);
    std::fprintf(stream, "[STATUS]\nStatusField=\"%s\"\n", kStatusField);
    std::fprintf(stream, "\n%d", CountStatuses());
    for (int i = 0; i < CountStatuses(); ++i)
        DumpStatus(stream, i + 1, *m_statuses[i]);
    std::fprintf(stream, "\n-----------------------\n%d", CountChanges());
    for (int i = 0; i < CountChanges(); ++i)
        DumpChange(stream, m_session, i + 1, *m_changes[i]);
}
