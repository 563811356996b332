#include "script/subst_next_revision.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kKeyword = "NextRevision";

CComBSTR bstr(std::string_view text) {
    return CComBSTR(text);
}

// The text without its trailing blank-like characters; the first character always stays.
std::string without_trailing_blanks(std::string text) {
    std::size_t end = text.size();
    while (end > 1 && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    text.resize(end);
    return text;
}

// The keyword behind "(" and blanks, followed by white space or, after blanks, by ":" or ")".
bool keyword_at(const char* p) {
    if (!subst_starts_nocase(p, kKeyword))
        return false;
    const char* after = p + kKeyword.size();
    const char follower = *skipspace(after);
    return subst_white(*after) || follower == ':' || follower == ')';
}

// The conditions on the key fields (IDENT when none is named) that select the element's rows,
// joined with " AND "; empty when no named field is one of the record's (each such field logged).
std::string key_criterion(VTL_DB_WD& wd, char* cursor) {
    std::vector<std::string> fields;
    while (const char* field = getnextarg(&cursor))
        if (*field != '\0')
            fields.emplace_back(field);
    if (fields.empty())
        fields.emplace_back("IDENT");
    std::string criterion;
    for (const std::string& field : fields) {
        const int number = wd.getFieldNo(field.c_str());
        if (number < 0) {
            errplog(4169, "Fehler bei #NextRevision. Feld %s existiert nicht !", field.c_str());
            continue;
        }
        char* value = wd.getFieldValueAt(number);
        const std::string text = without_trailing_blanks(value != nullptr ? value : "");
        str_free(&value);
        criterion += (criterion.empty() ? "" : " AND ") + field + " = " + subst_sql_literal(text);
    }
    return criterion;
}

// The revisions of the element's rows in the folder (only the rows with a revision when asked),
// without trailing blanks; none when the folder cannot be opened or read.
std::optional<std::vector<std::string>> read_revisions(ISession& session, const std::string& name,
                                                       const std::string& criterion,
                                                       bool withRevision) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    if (name.empty() || FAILED(session.GetFolder(bstr(name), &folder)) || folder == nullptr ||
        FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
        return std::nullopt;
    selection->ClearCriteria();
    if (withRevision &&
        FAILED(selection->AddANDCriterium(bstr("REVISION"), bstr("NULL"), bstr("IS NOT"))))
        return std::nullopt;
    // The whole selection is read and ordered here: an ordering in the criterion would end up
    // inside the parentheses behind a folder's read-rights condition.
    LONG count = 0;
    if (FAILED(selection->And(bstr(criterion))) ||
        FAILED(selection->SetSortFields(bstr("REVISION"), bstr("DESC"))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return std::nullopt;
    std::vector<std::string> revisions;
    for (LONG i = 0; i < count; ++i) {
        CComBSTR value;
        // A revision that cannot be read counts as an empty one.
        revisions.push_back(SUCCEEDED(selection->GetSortValueAt(i, &value))
                                ? without_trailing_blanks(value.ToAnsi())
                                : std::string());
    }
    return revisions;
}

// The highest of the revisions; none for no revisions.
std::optional<std::string> top_of(const std::vector<std::string>& revisions) {
    if (revisions.empty())
        return std::nullopt;
    return *std::max_element(
        revisions.begin(), revisions.end(),
        [](const std::string& a, const std::string& b) { return revision_above(b, a); });
}

} // namespace

SubstResult SubstFuncNextRevision::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || text == nullptr || *text != '(')
        return SubstResult::declined();
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return SubstResult::declined();
    const char* start = skipspace(text + 1);
    SubstFuncList* list = getList();
    ISession* session = getUser();
    if (!keyword_at(start) || list == nullptr || session == nullptr)
        return SubstResult::declined();
    const auto substitute = [&](const char* call) {
        return list->Substitute(context, call).value_or("");
    };
    std::optional<std::string> call = list->Substitute(context, std::string(start, close).c_str());
    if (!call)
        return SubstResult::declined();
    char* cursor = skipspace(call->data() + std::min(kKeyword.size(), call->size()));
    if (*cursor == ':')
        cursor = skipspace(cursor + 1);
    const std::string criterion = key_criterion(*wd, cursor);
    if (criterion.empty())
        return SubstResult::declined();
    std::string baseFolder = substitute("#(ETYPE BaseFolder)");
    trim(baseFolder.data(), baseFolder.c_str());
    baseFolder.resize(std::char_traits<char>::length(baseFolder.c_str()));
    const std::optional<std::vector<std::string>> history =
        read_revisions(*session, history_folder_name(session, *wd), criterion, false);
    const std::optional<std::vector<std::string>> base =
        history ? read_revisions(*session, baseFolder, criterion, true) : std::nullopt;
    if (!base)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);

    const char range = revision_range(substitute("#(CfgAttribute:HIS_KeyGenRange)"));
    if (history->empty() && base->empty()) {
        const std::string startKey = substitute("#(CfgAttribute:HIS_StartKey)");
        return SubstResult::replaced(startKey.empty() ? revision_default_start(range) : startKey);
    }
    char* own = wd->getFieldValueAt(wd->getFieldNo("REVISION"));
    std::string current = own != nullptr ? own : "";
    str_free(&own);
    while (!current.empty() && static_cast<unsigned char>(current.back()) <= ' ')
        current.pop_back();

    std::optional<std::string> highest = top_of(*history);
    const std::optional<std::string> baseTop = top_of(*base);
    if (!highest || (baseTop && revision_above(*baseTop, *highest)))
        highest = baseTop;
    const auto holds = [&](const std::string& revision) {
        return current.empty() ? !revision.empty() : revision == current;
    };
    const bool inUse = std::any_of(history->begin(), history->end(), holds) ||
                       std::any_of(base->begin(), base->end(), holds);
    if (!inUse)
        return SubstResult::replaced(std::move(current));
    return SubstResult::replaced(revision_successor(highest.value_or(""), range));
}
