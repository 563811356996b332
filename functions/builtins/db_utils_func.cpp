// "___DBUtils": refreshes, marks, view actions, reconnect and tab switches for the client.
#include "functions/builtins/db_utils_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "dataobjects/selection_cache.h"
#include "functions/builtins/db_utils_view.h"
#include "functions/framework/pubfunc_callsource.h"
#include "interfaces/session.h"
#include "platform/com/com_ptr.h"
#include "script/qel_token.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <strings.h>

namespace {

using Operation = DBUtilsView::Operation;

enum class Command { Sync, Mark, View, Reconnect, Tab, NoSync, OnSync };
enum class Tab { First, Last, Next, Prev };

// A table row: the word, and what it stands for.
template <class What> struct Row {
    const char* word;
    What what;
};

constexpr Row<Command> kCommands[] = {
    {"sync", Command::Sync},           {"mark", Command::Mark}, {"view", Command::View},
    {"reconnect", Command::Reconnect}, {"tab", Command::Tab},   {"nosync", Command::NoSync},
    {"onsync", Command::OnSync},
};
// The "all" and "filt" words share their operations: "filton" marks exactly what "allon" marks.
// "show" is an action here as well as a possible third word.
constexpr Row<Operation> kMarkActions[] = {
    {"alloff", Operation::ClearMarksAndFocus},
    {"allon", Operation::MarkAll},
    {"allset", Operation::MarkAll},
    {"allclear", Operation::ClearMarksAndFocus},
    {"alltoggle", Operation::InvertMarks},
    {"filton", Operation::MarkAll},
    {"filtoff", Operation::ClearMarksAndFocus},
    {"filtset", Operation::MarkAll},
    {"filtclear", Operation::ClearMarksAndFocus},
    {"filttoggle", Operation::InvertMarks},
    {"on", Operation::Mark},
    {"off", Operation::Unmark},
    {"set", Operation::Mark},
    {"clear", Operation::Unmark},
    {"toggle", Operation::ToggleMark},
    {"show", Operation::Refresh},
};
constexpr Row<Operation> kViewActions[] = {
    {"refresh", Operation::Refresh},
    {"regen", Operation::Regenerate},
    {"regenall", Operation::RegenerateAll},
    {"invalidate", Operation::Invalidate},
};
// The result of a tab switch the client refused.
struct TabRow {
    // Named like the member of Row, so that find_row serves both kinds of table.
    const char* word;
    Tab tab;
    int refused;
};
constexpr TabRow kTabActions[] = {
    {"first", Tab::First, 50},
    {"last", Tab::Last, 51},
    {"next", Tab::Next, 52},
    {"prev", Tab::Prev, 53},
};

// A word names a row only with the row's length, case ignored.
bool names(const std::string& word, const char* rowWord) {
    return strcasecmp(word.c_str(), rowWord) == 0;
}

// Gives a pointer into the static table, valid for good, or null. An empty word finds nothing, as
// no row has an empty word.
template <class RowType, std::size_t N>
const RowType* find_row(const RowType (&rows)[N], const std::string& word) {
    for (const RowType& row : rows) {
        if (names(word, row.word))
            return &row;
    }
    return nullptr;
}

// The session's modes of DBUtilsSync.
constexpr int kSyncAll = 2;
constexpr int kSyncApplication = 3;
constexpr int kSyncRecord = 101;
constexpr int kDeferOff = 10;
constexpr int kDeferOn = 11;

// The operand of sync: a number, or one of the words compared over their first characters. A
// number beyond the int range names no operand.
int sync_operand(const std::string& operand) {
    // The test for empty comes first because all_of is true for an empty range. A plain number
    // skips the words, so "3" and "all" mean the same operand.
    if (!operand.empty() && std::all_of(operand.begin(), operand.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return bounded_atoi(operand.c_str());
    struct Word {
        const char* word;
        std::size_t compared;
        int operand;
    };
    // Only the first characters count: "current" gives 4 and "app" gives 5. A shorter operand such
    // as "al" matches nothing, since its end already differs from the third letter.
    constexpr Word kWords[] = {
        {"all", 3, 3}, {"cur", 3, 4}, {"application", 3, 5}, {"selection", 4, 11}};
    for (const Word& word : kWords) {
        if (strncasecmp(operand.c_str(), word.word, word.compared) == 0)
            return word.operand;
    }
    return 0;
}

// The view name matters only for operand 11, the selection cache; the other operands ignore it.
void sync(VTL_DB_WD& context, ISession& session, const std::string& operand,
          const std::string& viewName) {
    switch (sync_operand(operand)) {
    case 3:
        // The context rereads its record before the session is told to synchronise.
        context.rereadRecordAll();
        session.DBUtilsSync(&context, kSyncAll);
        break;
    case 4:
        session.DBUtilsSync(&context, kSyncRecord);
        break;
    case 5:
        session.DBUtilsSync(&context, kSyncApplication);
        break;
    case 11:
        session.GetSelectionCache()->Invalidate(viewName);
        break;
    default:
        // 1, 2 and anything else: nothing to do.
        break;
    }
}

// The calling view's parent, or null.
CComPtr<IViewBase> parent_of(IViewBase* view) {
    CComPtr<IViewBase> parent;
    if (view == nullptr || FAILED(view->get_Parent(&parent)))
        return nullptr;
    return parent;
}

// Switches the tab on the first ancestor of the view with two children or more and a known
// active one: 0, or the row's result when the client refuses.
int switch_tab(IViewBase* view, const TabRow& row) {
    // The new parent is fetched while the child is still held; the assignment releases the child
    // only afterwards.
    for (CComPtr<IViewBase> at = parent_of(view); at != nullptr; at = parent_of(at)) {
        LONG children = 0;
        LONG active = -1;
        // A failed query, a single child or no active child means this ancestor has no tabs to
        // switch, and the search goes on one level up.
        if (FAILED(at->get_ChildrenCount(&children)) || children < 2 ||
            FAILED(at->get_ActiveChild(&active)) || active < 0)
            continue;
        // The target is not wrapped or limited here: with 3 children and 2 active, "next" asks for
        // 3, and a refusal by the client becomes 52.
        const LONG target = row.tab == Tab::First  ? 0
                            : row.tab == Tab::Last ? children - 1
                            : row.tab == Tab::Next ? active + 1
                                                   : active - 1;
        return FAILED(at->put_ActiveChild(target)) ? row.refused : 0;
    }
    // Without a suitable ancestor there is nothing to switch, which counts as performed.
    return 0;
}

} // namespace

// Works in three steps: substitute and trim the argument, split it into at most three words, then
// look up the first word and dispatch on it. The second word is looked up in the table of that
// command; an unknown second word is no error and leaves the result 0.
int CDBUtils_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    constexpr int kRefused = -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr || empty(argument))
        return kRefused;
    char* substituted = heap_text_failure_as_none(Substitute(wd, argument));
    std::string line = substituted != nullptr ? substituted : "";
    // The copy in the string is complete, so the heap text can go before any of the later returns.
    str_free(&substituted);
    // The trim works inside the string's own buffer and does not change its size; the resize cuts
    // the string at its new terminator.
    trim(line.data(), line.c_str());
    line.resize(std::char_traits<char>::length(line.c_str()));
    if (line.empty())
        return kRefused;

    // The command and the next two words; ";" between them is skipped.
    std::array<std::string, 3> words;
    std::size_t taken = 0;
    // The tokenizer is given the buffer of the line, which therefore stays unchanged while the
    // words are read.
    QEL_TOKEN tokens(line.c_str(), static_cast<unsigned>(line.size()), 0);
    // Stops at a token of length 0 or after three words; further words are ignored. "mark ; on ;
    // show" fills "mark", "on" and "show", and words that are not given stay empty.
    for (const char* token = tokens.current(); tokens.length() > 0 && taken < words.size();
         token = tokens.next()) {
        std::string word(token, tokens.length());
        if (word != ";")
            words[taken++] = std::move(word);
    }
    // A line of separators alone leaves the first word empty and ends here as an unknown command.
    const Row<Command>* command = find_row(kCommands, words[0]);
    if (command == nullptr) {
        errplog(3340, "___DBUtils: unknown Argument: \"%s\"", argument);
        return kRefused;
    }

    // Asked for a condition, the commands on views and caches only answer.
    const int source = pubfunc_callsource(text);
    // The range test needs the three condition sources to keep neighbouring values in their
    // enumeration.
    const bool condition = source >= kCallSourceCheckCond1 && source <= kCallSourceCheckCond3;
    const int conditionAnswer = source == kCallSourceCheckCond3 ? 0 : 1;
    switch (command->what) {
    case Command::Sync:
        if (condition)
            return conditionAnswer;
        sync(*wd, *session, words[1], words[2]);
        return 0;
    case Command::Mark: {
        if (condition)
            return conditionAnswer;
        // One holder for both operations, so the marks and the refresh go to the same view.
        DBUtilsView holder(wd);
        const Row<Operation>* action = find_row(kMarkActions, words[1]);
        if (action != nullptr)
            holder.Run(action->what);
        // "mark on show" marks and then refreshes. "mark show" has refreshed already and is not
        // run twice, while an unknown action followed by "show" still refreshes.
        if ((action == nullptr || action->what != Operation::Refresh) && names(words[2], "show"))
            holder.Run(Operation::Refresh);
        return 0;
    }
    case Command::View: {
        if (condition)
            return conditionAnswer;
        const Row<Operation>* action = find_row(kViewActions, words[1]);
        // The temporary holder lives until the end of the statement, so its references last
        // through the operation.
        if (action != nullptr)
            DBUtilsView(wd).Run(action->what);
        return 0;
    }
    case Command::Tab: {
        if (condition)
            return conditionAnswer;
        const TabRow* action = find_row(kTabActions, words[1]);
        if (action == nullptr)
            return 0;
        // Keeps the view referenced while switch_tab climbs from it to its ancestors.
        DBUtilsView holder(wd);
        return holder.View() != nullptr ? switch_tab(holder.View(), *action) : 0;
    }
    case Command::Reconnect: {
        // Carried out before the condition is looked at: a condition check reconnects too, and
        // shows the message on failure.
        const int reconnected = session->DBUtilsReconnect(wd);
        if (reconnected != 0) {
            constexpr LONG kWarning = 0x30;
            const std::string message = session->GetUtexText(
                "GUI1457 Die Verbindung zur Datenquelle konnte nicht wiederhergestellt werden !");
            session->UIMessageBox(message.c_str(), session->GetProductInfo(0).c_str(), kWarning);
        }
        // A condition gets 1 whether or not the reconnect succeeded.
        if (condition)
            return 1;
        return reconnected != 0 ? kRefused : 0;
    }
    case Command::NoSync:
        // The mode is set for a condition check as well; only the result differs.
        session->DBUtilsSync(wd, kDeferOff);
        return condition ? 1 : 0;
    case Command::OnSync:
        session->DBUtilsSync(wd, kDeferOn);
        return condition ? 1 : 0;
    }
    return 0;
}
