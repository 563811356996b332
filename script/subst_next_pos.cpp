#include "script/subst_next_pos.h"

#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

CComBSTR bstr(std::string_view text) {
    return CComBSTR(text);
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The keyword behind "(" and blanks, followed by white space or, after blanks, by ":" or ")".
bool keyword_at(const char* p, std::string_view keyword) {
    if (!subst_starts_nocase(p, keyword))
        return false;
    const char* after = p + keyword.size();
    const char follower = *skipspace(after);
    return subst_white(*after) || follower == ':' || follower == ')';
}

// The smallest multiple of step that is at least value (value and step above 0).
std::int64_t multiple_at_or_above(std::int64_t value, std::int64_t step) {
    return (value + step - 1) / step * step;
}

// What the call asks: the counter field, the parent as an SQL number, the step, the start and
// the relationship.
struct PosRequest {
    const char* keyword = nullptr;
    std::string field;
    std::string parent;
    std::int64_t step = 1;
    std::int64_t start = 1;
    std::string relationship = "QEL.XREF.PART";
};

// Reads the arguments behind the keyword of the substituted call; false when there is no parent
// or it is no number.
bool read_request(std::string& call, bool number, PosRequest& request) {
    char* cursor =
        skipspace(call.data() + std::min(std::string_view(request.keyword).size(), call.size()));
    if (*cursor == ':')
        cursor = skipspace(cursor + 1);
    request.field = number ? "NUMBER1" : "POSITION";
    if (number &&
        (is_letter(cursor[0]) || ((cursor[0] == '"' || cursor[0] == '\'') && is_letter(cursor[1]))))
        request.field = getnextarg(&cursor);
    const char* parent = getnextarg(&cursor);
    const char* step = getnextarg(&cursor);
    const char* start = getnextarg(&cursor);
    const char* relationship = getnextarg(&cursor);
    if (step != nullptr && bounded_atoi(step) > 0)
        request.step = bounded_atoi(step);
    if (start != nullptr && is_digit(*skipspace(start)) && bounded_atoi(start) > 0)
        request.start = bounded_atoi(start);
    request.start = multiple_at_or_above(request.start, request.step);
    if (relationship != nullptr)
        request.relationship = relationship;
    if (parent == nullptr || *parent == '\0')
        return false;
    const std::optional<std::string> parentNumber = subst_sql_number(parent);
    if (!parentNumber)
        return false;
    request.parent = *parentNumber;
    return true;
}

// What a read of the parent's counters gave.
enum class CountersRead {
    Read,    // the counters are in the set
    Refused, // the counter field is not a field of the table (4721 logged)
    Failed,  // the table or its selection cannot be had or read
};

// The counters of the parent's links at or above the start, read as integers. A counter that
// cannot be read fails the read: left out, its number would be taken for a free one.
CountersRead read_counters(ISession* session, const PosRequest& request,
                           std::set<std::int64_t>& used) {
    CComPtr<IVantrelFolder> folder;
    if (session == nullptr || FAILED(session->GetFolder(bstr("XREF_ELEMENT"), &folder)) ||
        folder == nullptr)
        return CountersRead::Failed;
    LONG fieldNo = -1;
    if (FAILED(folder->GetFieldNo(bstr(request.field), &fieldNo)))
        return CountersRead::Failed;
    if (fieldNo < 0) {
        errplog(4721, "#(%s ...) FieldName '%s' unknown in Table 'XREF_ELEMENT'", request.keyword,
                request.field.c_str());
        return CountersRead::Refused;
    }
    CComPtr<IVantrelSelection> selection;
    if (FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
        return CountersRead::Failed;
    // The counter is compared in memory, not in the criterion: a counter kept as text would
    // compare as text there ("100" below "25").
    const std::string criterion = "PARENT_QELKEY = " + request.parent + " AND RELATIONSHIP_ID = " +
                                  subst_sql_literal(request.relationship);
    LONG count = 0;
    selection->ClearCriteria();
    if (FAILED(selection->And(bstr(criterion))) ||
        FAILED(selection->SetSortFields(bstr(request.field), bstr("ASC"))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return CountersRead::Failed;
    for (LONG i = 0; i < count; ++i) {
        CComBSTR value;
        if (FAILED(selection->GetSortValueAt(i, &value)))
            return CountersRead::Failed;
        const std::int64_t counter = bounded_atoi(value.ToAnsi().c_str());
        if (counter >= request.start)
            used.insert(counter);
    }
    return CountersRead::Read;
}

} // namespace

SubstResult SubstFuncNextPos::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr || *text != '(')
        return SubstResult::declined();
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return SubstResult::declined();
    const char* start = skipspace(text + 1);
    PosRequest request;
    const bool number = keyword_at(start, "NextNumber");
    if (number)
        request.keyword = "NextNumber";
    else if (keyword_at(start, "NextPos"))
        request.keyword = "NextPos";
    else
        return SubstResult::declined();
    SubstFuncList* list = getList();
    std::optional<std::string> call =
        list != nullptr ? list->Substitute(context, std::string(start, close).c_str())
                        : std::nullopt;
    std::set<std::int64_t> used;
    if (!call || !read_request(*call, number, request))
        return SubstResult::declined();
    switch (read_counters(getUser(), request, used)) {
    case CountersRead::Refused:
        return SubstResult::declined();
    case CountersRead::Failed:
        // A read that fails is no parent without links: the call fails and the text it is in
        // is not used.
        errplog(4717, "#(%s %s) the links of the parent cannot be read", request.keyword,
                request.parent.c_str());
        if (consumed != nullptr)
            *consumed = static_cast<int>(close - text + 1);
        return SubstResult::failed();
    case CountersRead::Read:
        break;
    }
    std::int64_t next = request.start;
    if (!used.empty()) {
        next = multiple_at_or_above(*used.begin(), request.step);
        while (used.count(next) != 0)
            next += request.step;
    }
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
    return SubstResult::replaced(std::to_string(next));
}
