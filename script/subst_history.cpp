/*
 * Replaces a call by an expression evaluated on one row of the current record's revision history.
 * Both public functions go through substitute_history, which checks the call's form and declines
 * what is not theirs, and then through HistoryCall::run. That reads the numeric arguments, selects
 * the history rows with the record's IDENT, orders them by revision and computes the index of the
 * wanted row. Once run has started the call counts as taken, so a missing row or a failed query
 * removes it instead of leaving it to later functions.
 */
#include "script/subst_history.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/history_folder.h"
#include "script/revision_keys.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Covers the blank and the control characters from tab to carriage return, without depending on a
// locale.
bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text is trimmed inside the string's own buffer, which leaves the string's length unchanged.
// The resize to the new terminator is needed, since otherwise equal revisions would compare as
// different in run. Null gives an empty text.
std::string trimmed(const char* text) {
    std::string copy = text != nullptr ? text : "";
    trim(copy.data(), copy.c_str());
    copy.resize(std::strlen(copy.c_str()));
    return copy;
}

// The record's value of the field, trimmed; none without the field or a value.
std::optional<std::string> field_value(VTL_DB_WD& wd, const char* field) {
    char* value = wd.getFieldValueAt(wd.getFieldNo(field));
    if (value == nullptr)
        return std::nullopt;
    std::string text = trimmed(value);
    // The value is a heap text that belongs to this function, so it is freed once it has been
    // copied.
    str_free(&value);
    return text;
}

// What the two functions differ in: the keyword, and whether a window of the latest revisions
// is counted (GetHisTB) instead of a count back from the record's own revision (GetHisAt).
struct HistoryForm {
    const char* keyword;
    bool window;
};

// Lives for a single call and only refers to the function and the context, so both must outlive
// it.
class HistoryCall {
public:
    HistoryCall(const SubstFunc& function, VTL_DB_WD& wd) : m_function(function), m_wd(wd) {}

    // The call from its arguments on (the rest of the call up to its closing parenthesis).
    SubstResult run(const HistoryForm& form, const char* text, std::string arguments);

private:
    // A numeric argument, substituted: 1 when it is missing, empty or below 1.
    int number(const char* argument) const;
    std::string substitute(const char* text, void* context) const;
    // The history rows in revision order, highest first: their positions in the selection and
    // their revisions, trimmed.
    void order(IVantrelSelection& selection, LONG count, std::vector<LONG>& positions,
               std::vector<std::string>& revisions) const;

    const SubstFunc& m_function;
    VTL_DB_WD& m_wd;
};

// A substitution that produced nothing and one that produced an empty text both come back as "",
// so callers cannot tell them apart.
std::string HistoryCall::substitute(const char* text, void* context) const {
    SubstFuncList* list = m_function.getList();
    return list != nullptr ? list->Substitute(context, text).value_or("") : "";
}

int HistoryCall::number(const char* argument) const {
    if (argument == nullptr || *argument == '\0')
        return 1;
    // The argument may itself be a reference or call, which is resolved in the current record's
    // context. A result of 0 or -4 becomes 1, so the index arithmetic in run can rely on positions
    // of at least 1.
    const int value = bounded_atoi(substitute(argument, &m_wd).c_str());
    return value < 1 ? 1 : value;
}

void HistoryCall::order(IVantrelSelection& selection, LONG count, std::vector<LONG>& positions,
                        std::vector<std::string>& revisions) const {
    // A row whose sort value cannot be read keeps an empty revision. It still takes part in the
    // ordering, so positions and revisions stay the same length as the selection.
    std::vector<std::string> values(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        CComBSTR value;
        if (SUCCEEDED(selection.GetSortValueAt(i, &value)))
            values[static_cast<std::size_t>(i)] = trimmed(value.ToAnsi().c_str());
    }
    positions.resize(values.size());
    std::iota(positions.begin(), positions.end(), 0);
    // Sorts the positions and not the values, because GetRecordAt needs the row's place in the
    // selection. Rows with equal revisions keep the order the selection gave them.
    std::stable_sort(positions.begin(), positions.end(), [&](LONG a, LONG b) {
        return revision_above(values[static_cast<std::size_t>(a)],
                              values[static_cast<std::size_t>(b)]);
    });
    revisions.clear();
    for (const LONG at : positions)
        revisions.push_back(values[static_cast<std::size_t>(at)]);
}

SubstResult HistoryCall::run(const HistoryForm& form, const char* text, std::string arguments) {
    const char* folderName = history_folder_name(m_function.getUser(), m_wd);
    char* cursor = arguments.data();
    // The arguments are taken from the front one after the other, so the position must be read
    // before the window size. What the cursor has left afterwards is the expression, which may
    // contain blanks.
    const int pos = number(getnextarg(&cursor));
    const int maxnum = form.window ? number(getnextarg(&cursor)) : 0;
    if (form.window && maxnum < pos) {
        errplog(4717, "%s: pos:%d must be less or equal maxnum:%d", text, pos, maxnum);
        return SubstResult::removed();
    }
    const std::string expression = cursor != nullptr ? cursor : "";
    // The IDENT without trailing blanks: a value padded to the field's width would match no row
    // where trailing blanks count.
    const std::optional<std::string> ident = field_value(m_wd, "IDENT");
    ISession* session = m_function.getUser();
    if (empty(expression.c_str()) || !ident || ident->empty() || session == nullptr)
        return SubstResult::removed();
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    if (FAILED(session->GetFolder(CComBSTR(std::string_view(folderName)), &folder)) ||
        folder == nullptr || FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
        return SubstResult::removed();
    const std::optional<std::string> revision = field_value(m_wd, "REVISION");

    selection->ClearCriteria();
    LONG count = 0;
    // The steps run in this order until one fails. A failure, or a record without a REVISION,
    // counts as no rows, and both index formulas below then give -1. REVISION must be the sort
    // field because order reads the revisions as sort values.
    if (FAILED(selection->And(CComBSTR(std::string_view("IDENT=" + subst_sql_literal(*ident))))) ||
        FAILED(selection->SetSortFields(CComBSTR(u"REVISION"), CComBSTR(u"DESC"))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)) || !revision)
        count = 0;
    std::vector<LONG> positions;
    std::vector<std::string> revisions;
    order(*selection, count, positions, revisions);
    const std::int64_t n = count;
    // k is the number of rows above the record's own revision, or n when that revision is not in
    // the history, in which case neither form finds a row.
    const std::int64_t k =
        std::find(revisions.begin(), revisions.end(), revision.value_or("")) - revisions.begin();
    std::int64_t at = -1;
    // Position 1 is the record's own revision. With revisions C, B, A and a record at B, k is 1:
    // position 2 gives index 2, which is A, and position 3 is past the end, so the call is
    // removed.
    if (!form.window) {
        if (k + pos <= n)
            at = k + pos - 1;
    } else {
        // The window starts at the record's own revision, holds up to maxnum rows and is counted
        // from its oldest row. With n 5, k 0 and maxnum 3, position 1 gives index 2 and position 3
        // gives index 0. With only 2 rows, position 3 gives -1 and no row is found.
        at = k + maxnum > n ? n - pos : k + maxnum - pos;
        if (at < k || at >= n)
            at = -1;
    }
    CComPtr<IRecordBuffer> row;
    // The index refers to the sorted order, so it is translated through positions before the
    // selection is asked.
    if (at < 0 || FAILED(selection->GetRecordAt(positions[static_cast<std::size_t>(at)], &row)) ||
        row == nullptr)
        return SubstResult::removed();
    // The expression sees the history row alone.
    VTL_DB_WD rowContext;
    rowContext.setIRecordBuffer(row);
    std::string result = substitute(expression.c_str(), &rowContext);
    if (result.empty())
        return SubstResult::removed();
    return SubstResult::replaced(std::move(result));
}

SubstResult substitute_history(const SubstFunc& function, const HistoryForm& form, void* context,
                               const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr)
        return SubstResult::declined();
    const char* open = skipspace(text);
    const char* close = *open == '(' ? find_closing(open, '(', ')') : nullptr;
    if (close == nullptr)
        return SubstResult::declined();
    const char* keyword = skipspace(open + 1);
    const std::size_t length = std::strlen(form.keyword);
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // The keyword must match before keyword[length] is read, as a shorter text could end before
    // that character. The white space required there keeps a longer word such as "GetHisAtX" from
    // being taken.
    if (!subst_starts_nocase(keyword, form.keyword) || !is_white(keyword[length]) || wd == nullptr)
        return SubstResult::declined();
    const char* rest = skipspace(keyword + length);
    if (rest >= close)
        return SubstResult::declined();
    // Set before run, so that removed calls are skipped too. The count starts at text, includes
    // leading blanks and the closing parenthesis, and is 14 for "(GetHisAt 1 X)".
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
    return HistoryCall(function, *wd).run(form, text, std::string(rest, close));
}

// Lines after the first are indented by a tab. A null stream writes nothing and still returns 0.
int write_usage(FILE* stream, const char* const* lines, std::size_t count) {
    for (std::size_t i = 0; stream != nullptr && i < count; ++i)
        std::fprintf(stream, "%s%s\n", i > 0 ? "\t" : "", lines[i]);
    return 0;
}

} // namespace

SubstResult subst_GetHisAt::Substitute(void* context, const char* text, int* consumed) {
    return substitute_history(*this, {"GetHisAt", false}, context, text, consumed);
}

int subst_GetHisAt::usage(FILE* stream) const {
    static const char* const kLines[] = {
        "#(GetHisAt  <pos> <VANTREL-Expression>)",
        "Uses current QELKEY to get selection in HISTORY_DOCUMENT Table.",
        ("Substitutes <VANTREL_Expression> at <pos> Element in reverse Order (1 == latested "
         "REVISION)."),
        "Substitutes to empty String, if there is no <pos> Element.",
    };
    return write_usage(stream, kLines, std::size(kLines));
}

SubstResult subst_GetHisTB::Substitute(void* context, const char* text, int* consumed) {
    // The true flag makes run read a second number, the window size, before the expression.
    return substitute_history(*this, {"GetHisTB", true}, context, text, consumed);
}

int subst_GetHisTB::usage(FILE* stream) const {
    static const char* const kLines[] = {
        "#(GetHisTB  <pos> <maxnum> <VANTREL-Expression>)",
        "Uses current QELKEY to get selection in HISTORY_DOCUMENT Table.",
        ("Substitutes <VANTREL_Expression> at Element[f(<pos>,<maxanz>)] Order of Element:0 == "
         "latested REVISION."),
        "<pos> must be in the Range of 1 <= <pos> <= <maxanz>.",
        "ElementIndex = min(<maxanz>,<Number of Elements>) - <pos>",
        "Substitutes to empty String, if ElementIndex is negativ.",
    };
    return write_usage(stream, kLines, std::size(kLines));
}
