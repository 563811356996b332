/*
 * Looks up the first record of a folder that meets a condition and substitutes a template with it.
 * Substitute splits the call, resolves the folder, tries the record id kept from an earlier call
 * and otherwise runs a selection, then hands the template back to the owning list with the found
 * record as context. Malformed calls and unknown folders decline with a count of 0. Failed reads
 * fail the call, while a lookup without a match inserts an empty text; both use up the whole call.
 */
#include "script/subst_where.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/os/process_clock.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <cstring>

namespace {

// Texts this long or longer are not kept in the cache.
constexpr std::size_t kCachedTextLimit = 2048;

bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Removes one pair of parentheses that encloses the whole text, in place.
char* strip_parentheses(char* text) {
    // Only a pair that spans the whole text is removed: "(ID = 7)" becomes "ID = 7", while "(a) or
    // (b)" stays, because its first parenthesis closes early. The text is changed in place and the
    // result points into it.
    const std::size_t length = std::strlen(text);
    if (length >= 2 && text[0] == '(' && find_closing(text, '(', ')') == text + length - 1) {
        text[length - 1] = '\0';
        return text + 1;
    }
    return text;
}

} // namespace

subst_Where::subst_Where(SubstFuncList* owner)
    : SubstFunc(owner), m_storedAt(platform::os::ProcessMilliseconds()) {}

// Both texts must match exactly, after substitution. The age is cut to whole seconds before the
// comparison, so with a limit of 5 an entry still counts at 5999 ms and no longer at 6000 ms.
int subst_Where::cachedRecord(const std::string& folder, const std::string& criterion) const {
    const std::int64_t elapsed = platform::os::ProcessMilliseconds() - m_storedAt;
    if (m_recordId == -1 || elapsed / 1000 > m_validSeconds || folder.empty() ||
        criterion.empty() || folder != m_folder || criterion != m_criterion)
        return -1;
    return m_recordId;
}

// There is a single entry, which a new one replaces. A lookup that does not qualify leaves the old
// entry and its time untouched.
void subst_Where::store(const std::string& folder, const std::string& criterion, int recordId) {
    if (folder.empty() || criterion.empty() || folder.size() >= kCachedTextLimit ||
        criterion.size() >= kCachedTextLimit || recordId < 1)
        return;
    m_folder = folder;
    m_criterion = criterion;
    m_recordId = recordId;
    m_storedAt = platform::os::ProcessMilliseconds();
}

SubstResult subst_Where::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr)
        return SubstResult::declined();
    const char* open = skipspace(text);
    const char* close = *open == '(' ? find_closing(open, '(', ')') : nullptr;
    if (close == nullptr)
        return SubstResult::declined();
    const char* keyword = skipspace(open + 1);
    // White space must follow the keyword, so "(Where)" and "(Wherever x)" are declined.
    if (!subst_starts_nocase(keyword, "Where") || !is_white(keyword[5]))
        return SubstResult::declined();
    SubstFuncList* list = getList();
    // The kind of line the result goes into, passed on for the template below so that record
    // values are treated as data of that line.
    const SubstLineKind kind = list != nullptr ? list->resultKind() : SubstLineKind::Text;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const auto substitute = [&](const char* argument) {
        return list != nullptr ? list->Substitute(context, argument).value_or("") : "";
    };

    // The arguments: "db=FOLDER" (optional), the criterion, then the template; an argument in
    // one pair of parentheses loses them.
    std::string copy(keyword + 5, close);
    char* cursor = copy.data();
    const auto next_argument = [&cursor]() -> char* {
        char* argument = getnextarg(&cursor);
        return argument != nullptr ? strip_parentheses(argument) : nullptr;
    };
    char* argument = next_argument();
    bool named = false;
    std::string folderName;
    if (argument != nullptr && subst_starts_nocase(argument, "db=")) {
        named = true;
        // Unquoted first and substituted afterwards, so quotes in a substituted value stay part of
        // the folder name.
        folderName = substitute(unquote(skipspace(argument + 3)));
        argument = next_argument();
    }
    // The criterion is an SQL condition: a value it takes in is SQL data.
    std::string criterion;
    if (argument != nullptr && list != nullptr)
        criterion = list->Substitute(context, argument, SubstLineKind::SqlStatement).value_or("");
    // The template is the whole remainder, not just one more argument, so it may contain blanks.
    std::string rest = cursor != nullptr ? skipspace(cursor) : "";
    char* pattern = trim(rest.data(), rest.c_str());
    const std::size_t patternLength = std::strlen(pattern);
    // A quote at either end is enough to take the template as quoted. Parentheses inside the
    // quotes are then kept as part of the template.
    const bool quoted = patternLength > 0 &&
                        (*pattern == '"' || *pattern == '\'' || pattern[patternLength - 1] == '"' ||
                         pattern[patternLength - 1] == '\'');
    pattern = quoted ? unquote(pattern) : strip_parentheses(pattern);

    // Measured from the keyword to before the ")", because the log formats add the parentheses
    // themselves.
    const int callLength = static_cast<int>(close - keyword);
    CComPtr<IVantrelFolder> folder;
    if (named) {
        ISession* session = getUser();
        if (session == nullptr ||
            FAILED(session->GetFolder(CComBSTR(std::string_view(folderName)), &folder)) ||
            folder == nullptr) {
            errplog(4713, "Folder unknown: \"#(%.*s)\"", callLength, keyword);
            return SubstResult::declined();
        }
    } else {
        folder = wd != nullptr ? wd->getIFolder() : nullptr;
        if (folder == nullptr) {
            errplog(4713, "invalid Context: Folder unknown: \"#(%.*s)\"", callLength, keyword);
            return SubstResult::declined();
        }
        // wd cannot be null here, since the folder came from it. The name serves as the cache key
        // and in the log.
        folderName = wd->getFolderName();
    }
    // A read that fails is no "no record": the call fails and the text it is in is not used.
    const auto read_failed = [&](const char* step) {
        errplog(4717, "(%s) %s failed: \"#(%.*s)\"", folderName.c_str(), step, callLength, keyword);
        if (consumed != nullptr)
            *consumed = static_cast<int>(close - text + 1);
        return SubstResult::failed();
    };
    CComPtr<IVantrelSelection> selection;
    if (FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
        return read_failed("CreateSelection");

    CComPtr<IRecordBuffer> record;
    // Asked only after the arguments were substituted: a nested Where among them can replace the
    // kept entry.
    const int cached = cachedRecord(folderName, criterion);
    // A kept record that cannot be read again (deleted meanwhile, say) is looked up anew.
    if (cached < 1 || FAILED(folder->GetRecordAtRecId(cached, &record)) || record == nullptr) {
        // Emptied so that the read below starts with no record left from the failed attempt.
        record = nullptr;
        selection->ClearCriteria();
        // A criterion the selection refuses selects nothing, not every record.
        const bool refused = !empty(criterion.c_str()) &&
                             FAILED(selection->And(CComBSTR(std::string_view(criterion))));
        LONG count = 0;
        LONG recordId = 0;
        if (!refused) {
            // The selection is updated before its count is read. A count of 0 is no failure: the
            // record stays null and nothing is cached, so the next such call reads again.
            if (FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
                return read_failed("the selection's read");
            if (count > 0) {
                if (FAILED(selection->GetRecId(0, &recordId)) ||
                    FAILED(folder->GetRecordAtRecId(recordId, &record)) || record == nullptr)
                    return read_failed("the first record's read");
                // Kept only once the record itself could be read.
                store(folderName, criterion, recordId);
            }
        }
    }

    std::string result;
    if (record != nullptr) {
        // The template gets a context of its own, made from the caller's, in which the found
        // record takes the place of the current one.
        VTL_DB_WD found(wd);
        found.setIRecordBuffer(record);
        if (list != nullptr)
            result = list->Substitute(&found, pattern, kind).value_or("");
    }
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
    return SubstResult::replaced(std::move(result));
}
