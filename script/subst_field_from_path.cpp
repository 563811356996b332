/*
 * Turns a file path into a field value of the document record that owns the file. Substitute
 * recognises the keyword, substitutes the path argument, lets findDocumentFolder choose where to
 * search and selects the records by file name alone. The database gives only candidates: each
 * record's real file name is then built and compared with the parts of the path, and the first
 * that fits supplies the value. For one of the keywords a cache in the session can shorten the
 * search. The numbered steps go to the error log when the session's test mask asks for them.
 */
#include "script/subst_field_from_path.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "script/subst_func_list.h"
#include "script/subst_keyword_call.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

// All of these bits must be set in the session's test mask before a step is traced; 0x12E alone is
// not enough.
constexpr int kTraceBits = 0x12F;
constexpr const char* kDefaultFolder = "Folder_All_Document";

struct Keyword {
    std::string_view word;
    const char* field; // the field whose value is the result
    bool cached;       // whether the path-to-key cache serves it
};
// The search accepts a word only with white space behind it, so at most one entry can match and
// the order of the entries does not matter.
constexpr Keyword kKeywords[] = {{"QELKEYfromPATH", "QELKEY", true},
                                 {"DESCfromPATH", "SHORT_DESC", false}};

CComBSTR bstr(std::string_view text) {
    return CComBSTR(text);
}

// Cuts blanks and control characters at both ends. The cast to unsigned keeps characters above 127
// from counting as negative and being cut too.
std::string trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return std::string(text);
}

std::string upper(std::string text) {
    base::ansi_upper(text);
    return text;
}

// A path split at its last "/" or "\" and at the last point of the file name: the directory with
// its separator, the name and the extension, upper-cased.
struct PathParts {
    std::string directory;
    std::string name;
    std::string extension;
};

// "c:\docs\plan.v2.pdf" gives "C:\DOCS\", "PLAN.V2" and "PDF". Without a separator the directory
// is empty, and without a point the whole file name is the name and the extension is empty.
PathParts split_path(const std::string& path) {
    PathParts parts;
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t fileStart = separator == std::string::npos ? 0 : separator + 1;
    parts.directory = upper(path.substr(0, fileStart));
    const std::string file = path.substr(fileStart);
    const std::size_t dot = file.rfind('.');
    parts.name = upper(file.substr(0, dot));
    parts.extension = dot == std::string::npos ? std::string() : upper(file.substr(dot + 1));
    return parts;
}

// Whether the text holds the part; "/" and "\" stand for each other, as paths are written with
// either.
bool holds(const std::string& text, const std::string& part) {
    const auto unified = [](std::string s) {
        std::replace(s.begin(), s.end(), '/', '\\');
        return s;
    };
    // An empty part is found in any text, so a path without directory or extension is not held
    // back by that part. A relative directory such as "DOCS\" is found inside "C:\DOCS\PLAN.PDF".
    return unified(text).find(unified(part)) != std::string::npos;
}

// The first part of the path that the record's full file name does not hold, as the trace words
// it, with the part; null when it holds all three.
const char* missing_part(const std::string& fullName, const PathParts& parts,
                         const std::string*& part) {
    // The empty full name needs its own test, since an empty name part would be found even in it.
    // Both sides must already be upper-cased; split_path and the caller see to that.
    if (fullName.empty() || !holds(fullName, parts.name)) {
        part = &parts.name;
        return " (name) not part of:";
    }
    if (!holds(fullName, parts.extension)) {
        part = &parts.extension;
        return " (extension) not part of:";
    }
    if (!holds(fullName, parts.directory)) {
        part = &parts.directory;
        return " (File_Path) not part of:";
    }
    return nullptr;
}

// The number starts at -1, so a call that succeeds without setting it still means that the field
// is missing.
bool has_field(IVantrelFolder* folder, const char* field) {
    LONG number = -1;
    return SUCCEEDED(folder->GetFieldNo(bstr(field), &number)) && number >= 0;
}

// The condition that finds the documents of the file name (its quotes doubled in the literal), of
// files of their own when the folder knows file links.
std::string file_name_condition(IVantrelFolder* folder, const std::string& name) {
    std::string condition = "UPPER(FILE_NAME) = UPPER(" + subst_sql_literal(name) + ")";
    // The link field is named only where the folder has it, as a condition on an unknown field
    // would make the selection fail.
    if (has_field(folder, "FILE_LINKNAME"))
        condition += " AND FILE_LINKNAME IS NULL";
    return condition;
}

// The selection with the condition alone, run: its count, or -1 when a step fails.
LONG select_count(IVantrelSelection* selection, const std::string& condition) {
    // The criteria are cleared first because the caller runs the same selection twice, for the
    // cached key and for the full search; otherwise the second run would still carry the first
    // condition.
    LONG count = -1;
    if (FAILED(selection->ClearCriteria()) || FAILED(selection->And(bstr(condition))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return -1;
    return count;
}

// A child of the context (a new context of the session when there is none) on the record.
void on_record(VTL_DB_WD& copy, ISession* session, IRecordBuffer* record) {
    // A copy that already has a session keeps it; only the record is exchanged.
    if (copy.getCU() == nullptr)
        copy.setCU(session);
    copy.setIRecordBuffer(record);
}

} // namespace

// Null arguments are printed as empty text, since "%s" must not be given a null pointer.
void traceFieldFromPath(ISession* session, int step, const char* a, const char* b, const char* c) {
    if (session == nullptr || (session->GetTestMask() & kTraceBits) != kTraceBits)
        return;
    errplog(4717, "%s (%d): %s %s %s", "subst_FieldFromPath", step, a ? a : "", b ? b : "",
            c ? c : "");
}

// Returns a folder only when it opens and has the field FILE_NAME, which the search condition
// needs; otherwise null, so callers have one test to make.
CComPtr<IVantrelFolder> getFolderWithFileName(ISession* session, const char* folderName) {
    CComPtr<IVantrelFolder> folder;
    if (session == nullptr || folderName == nullptr || *folderName == '\0' ||
        FAILED(session->GetFolder(bstr(folderName), &folder)) || folder == nullptr ||
        !has_field(folder, "FILE_NAME"))
        folder.Release();
    return folder;
}

// Tries the folder named by the entity type, then the default folder, then the folder of the
// context. The last is taken without the check for FILE_NAME. Null means that none of them is
// available.
CComPtr<IVantrelFolder> findDocumentFolder(ISession* session, void* context) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    std::string name;
    ITypeModel* model = wd != nullptr ? wd->getTypeModel() : nullptr;
    char* type = model != nullptr ? wd->getEntityType() : nullptr;
    const std::string entityType = type != nullptr ? trimmed(type) : "";
    str_free(&type);
    if (!entityType.empty()) {
        for (const char* attribute : {"IdentityFolder", "BaseFolder"}) {
            std::string value;
            // A symbol that is missing or blank after trimming leaves name empty, so the loop goes
            // on to the next one and after both to the default.
            if (model->GetTypeSymbol(entityType.c_str(), attribute, value) &&
                !(name = trimmed(value)).empty()) {
                // The trace text is chosen by the first letter of the attribute, so another entry
                // in the list above needs a look here.
                traceFieldFromPath(
                    session, 11,
                    *attribute == 'I' ? "use IdentityFolder:" : "use BaseFolder:", name.c_str());
                break;
            }
        }
    }
    if (name.empty()) {
        name = kDefaultFolder;
        traceFieldFromPath(session, 12, "use DefaultFolder:", name.c_str());
    }
    CComPtr<IVantrelFolder> folder = getFolderWithFileName(session, name.c_str());
    if (folder == nullptr) {
        // Reached when the chosen folder does not open or has no FILE_NAME, so a bad entry in the
        // type model does not end the search.
        folder = getFolderWithFileName(session, kDefaultFolder);
        if (folder != nullptr)
            traceFieldFromPath(session, 13, "use DefaultFolder:", kDefaultFolder);
    }
    if (folder == nullptr && wd != nullptr && wd->getIFolder() != nullptr) {
        folder = wd->getIFolder();
        traceFieldFromPath(session, 14, "use Folder of current Kontext:", wd->getFolderName());
    }
    return folder;
}

// Up to subst_consume_to every early exit declines and leaves consumed at 0, so the text stays
// available to other functions. Behind it every exit is a replacement or a removal. A new check
// that declines belongs before that call.
SubstResult subst_FieldFromPath::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    const char* open = text != nullptr ? skipspace(text) : nullptr;
    const char* close = open != nullptr && *open == '(' ? find_closing(open, '(', ')') : nullptr;
    if (close == nullptr)
        return SubstResult::declined();
    const char* start = skipspace(open + 1);
    const Keyword* keyword = nullptr;
    for (const Keyword& k : kKeywords) {
        if (subst_starts_nocase(start, k.word) && subst_white(start[k.word.size()]))
            keyword = &k;
    }
    if (keyword == nullptr)
        return SubstResult::declined();
    ISession* session = getUser();
    SubstFuncList* list = getList();
    // A writable copy without the closing parenthesis, because getnextarg moves through it with a
    // non-const pointer.
    std::string call(start, close);
    traceFieldFromPath(session, 1, "#(", call.c_str(), ")");

    char* cursor = call.data() + keyword->word.size();
    const char* written = getnextarg(&cursor);
    if (written == nullptr || *written == '\0') {
        traceFieldFromPath(session, 2, "Path Empty");
        return SubstResult::declined();
    }
    // The path may itself hold calls; they are resolved with the caller's context, before any
    // record of the search comes into play.
    const std::optional<std::string> path =
        list != nullptr ? list->Substitute(context, written) : std::nullopt;
    if (!path || path->empty()) {
        traceFieldFromPath(session, 3, "File_Name Empty");
        return SubstResult::declined();
    }

    CComPtr<IVantrelFolder> folder = findDocumentFolder(session, context);
    if (folder == nullptr) {
        VTL_DB_WD* wd = as_vtl_db_wd(context);
        errplog(4717, "\"%s\" -> Error getting FolderSubject (%s)", call.c_str(),
                wd != nullptr ? wd->getFolderName() : "default:VIEW_DOCUMENT");
        return SubstResult::declined();
    }
    CComPtr<IVantrelSelection> selection;
    if (FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
        return SubstResult::declined();
    subst_consume_to(consumed, text, close);

    const PathParts parts = split_path(*path);
    const std::string condition = file_name_condition(folder, parts.name);
    std::string cachedKey;
    if (keyword->cached && session != nullptr && session->FindCachedKey(*path, cachedKey)) {
        // The cached key serves while its record still has that file name.
        const std::optional<std::string> number = subst_sql_number(cachedKey);
        // A key that is no number is not put into the condition. A failed query counts as -1 and
        // so drops the cached entry just as no hit does; the full search then follows.
        if (number && select_count(selection, "QELKEY=" + *number + " AND " + condition) > 0)
            return SubstResult::replaced(cachedKey);
        session->RemoveCachedKey(*path);
    }

    traceFieldFromPath(session, 4, "where ", condition.c_str());
    const LONG count = select_count(selection, condition);
    // No record with that name gives an empty replacement, while a failed selection gives a
    // removal, as do candidates of which none fits the path.
    if (count == 0) {
        traceFieldFromPath(session, 5, "no entry found for file:", path->c_str());
        return SubstResult::replaced("");
    }
    if (count < 0) {
        traceFieldFromPath(session, 6, "Error in selection: hitcount = 0");
        return SubstResult::removed();
    }
    traceFieldFromPath(session, 6, "at least one entry found for file:", parts.name.c_str());
    // The first fitting record wins; one that cannot be read is passed over without ending the
    // search.
    for (LONG position = 0; position < count; ++position) {
        CComPtr<IRecordBuffer> record;
        if (FAILED(selection->GetRecordAt(position, &record)) || record == nullptr)
            continue;
        // Each candidate gets its own copy of the context, so the caller's context stays on its
        // own record while the file name is built for this one.
        VTL_DB_WD copy(static_cast<const VTL_DB_WD*>(as_vtl_db_wd(context)));
        on_record(copy, session, record);
        const std::optional<std::string> full =
            list != nullptr ? list->Substitute(&copy, "#(DOCNAME0:B)") : std::nullopt;
        traceFieldFromPath(session, 7,
                           "GetRecord succeeded! realFileName:", full ? full->c_str() : "(null)");
        // Upper-cased like the parts from split_path, which makes the comparison independent of
        // case.
        const std::string fullName = upper(full.value_or(""));
        const std::string* part = nullptr;
        if (const char* missing = missing_part(fullName, parts, part)) {
            traceFieldFromPath(session, 8, part->c_str(), missing, fullName.c_str());
            continue;
        }
        // The value is read through the copy, that is from the candidate record. A null result
        // becomes an empty text, which is returned but not cached.
        char* read = copy.getFieldValueAt(copy.getFieldNo(keyword->field));
        std::string value = trimmed(read != nullptr ? read : "");
        str_free(&read);
        if (keyword->cached && session != nullptr && !value.empty())
            session->CacheKey(fullName, value);
        // The first comma in a key becomes a point, "12,5" to "12.5". A description keeps its
        // commas, as its keyword is not marked as cached.
        if (keyword->cached) {
            if (const std::size_t comma = value.find(','); comma != std::string::npos)
                value[comma] = '.';
        }
        traceFieldFromPath(session, 9, keyword->field, " found:", value.c_str());
        return SubstResult::replaced(std::move(value));
    }
    // Candidates were found by name, but none could be read and matched to the whole path.
    return SubstResult::removed();
}
