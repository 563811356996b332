// The structure walk of a named selection over the element links.
#include "functions/builtins/selection_struct.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "dataobjects/folder_by_name.h"
#include "dataobjects/named_selection.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

namespace {

// The test-mask bits under which failing element functions are traced.
constexpr int kTraceBits = 0x2C;
constexpr int kFailed = -1;
constexpr int kBreak = 1;

// The record's QELKEY as text; "" when it cannot be had.
std::string KeyText(IRecordBuffer* record) {
    CComVariant value;
    if (FAILED(record->GetValue(CComVariant(u"QELKEY"), &value)) ||
        FAILED(value.ChangeType(VT_BSTR)))
        return "";
    return platform::com::BstrToAnsi(value.bstrVal);
}

void LogElement(int result, IRecordBuffer* record) {
    errplog(3689,
            "call_pub_func_for_each_selection_element(): Selection_EnumStruct() -> %d. "
            "RecordQelkey=%s",
            result, KeyText(record).c_str());
}

// Logs a read of the walk that failed (3689) with the record it was made for; the walk's failure.
// A read that fails is no "nothing there": taken so, the walk would pass over part of the
// structure and answer as if it had gone through.
int ReadFailed(const char* what, IRecordBuffer* record) {
    errplog(3689,
            "call_pub_func_for_each_selection_element(): Selection_EnumStruct(): %s cannot be "
            "read. RecordQelkey=%s",
            what, record != nullptr ? KeyText(record).c_str() : "");
    return kFailed;
}

// A new selection of the folder with the records that match the criterion the text gives through
// the record in the context, and their count; none when a step fails. The criterion is an SQL
// condition: a value of the record enters it as SQL data.
std::optional<CComPtr<IVantrelSelection>> Matching(const VTL_DB_WD& context, ISession& session,
                                                   IVantrelFolder* folder, IRecordBuffer* record,
                                                   const char* text, LONG& count) {
    CComPtr<IVantrelSelection> selection;
    count = 0;
    VTL_DB_WD recordContext(context);
    recordContext.setIRecordBuffer(record);
    const SubstitutionResult criterion =
        session.SubstituteFunctions(&recordContext, text, SubstLineKind::SqlStatement);
    const std::optional<std::string> line = criterion.textOr(std::nullopt);
    if (criterion.failed() || !line || FAILED(folder->CreateSelection(&selection)) ||
        selection == nullptr || FAILED(selection->And(CComBSTR(std::string_view(*line)))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return std::nullopt;
    return selection;
}

// Walks the children of the context's element: 0 when they are done or it has none, 1 when one
// answered a break, any other result of a child as it came; -1 (logged 3689) when its links, a
// link or a linked child cannot be read. A link to no element is passed over. Without the link
// folder the elements have no children.
int WalkChildren(VTL_DB_WD& context, ISession& session, const char* function, const char* down,
                 const char* arguments, VisitedRecords& visited, int depth) {
    CComPtr<IVantrelFolder> descendFolder;
    if (FAILED(GetDescendFolder(&context, &descendFolder)) || descendFolder == nullptr) {
        errplog(0, "Could not retrieve folder - not possible to descend");
        return 0;
    }
    IRecordBuffer* element = context.getIRecordBuffer();
    CComPtr<IVantrelFolder> links;
    if (FAILED(GetFolderA(&session, "XREF_ELEMENT", &links)) || links == nullptr)
        return 0;
    LONG count = 0;
    const std::optional<CComPtr<IVantrelSelection>> rows =
        Matching(context, session, links, element, "PARENT_QELKEY=#QELKEY", count);
    if (!rows)
        return ReadFailed("the links of the element", element);
    for (LONG row = 0; row < count; ++row) {
        CComPtr<IRecordBuffer> link;
        if (FAILED((*rows)->GetRecordAt(row, &link)) || link == nullptr)
            return ReadFailed("a link of the element", element);
        LONG found = 0;
        const std::optional<CComPtr<IVantrelSelection>> children =
            Matching(context, session, descendFolder, link, "QELKEY=#CHILD_QELKEY", found);
        if (!children)
            return ReadFailed("a linked element", element);
        if (found == 0)
            continue;
        CComPtr<IRecordBuffer> child;
        if (FAILED((*children)->GetRecordAt(0, &child)) || child == nullptr)
            return ReadFailed("a linked element", element);
        VTL_DB_WD childContext(context);
        childContext.setIRecordBuffer(child);
        const int result = call_pub_func_for_each_selection_element(&childContext, function, down,
                                                                    arguments, visited, depth + 1);
        if (result != 0)
            return result;
    }
    return 0;
}

} // namespace

bool VisitOnce(VisitedRecords& visited, LONG recordId) {
    return visited.insert(recordId).second;
}

int call_pub_func_for_each_selection_element(VTL_DB_WD* context, const char* function,
                                             const char* down, const char* arguments,
                                             VisitedRecords& visited, int depth) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = wd != nullptr ? wd->getCU() : nullptr;
    IRecordBuffer* record = wd != nullptr ? wd->getIRecordBuffer() : nullptr;
    LONG recordId = 0;
    if (session == nullptr || record == nullptr || empty(function) ||
        FAILED(record->get_RecID(&recordId)))
        return kFailed;
    if (!VisitOnce(visited, recordId))
        return 0;
    if (depth > kEnumStructMaxDepth) {
        // Deeper chains would only exhaust the stack: the walk ends here.
        LogElement(kFailed, record);
        return kFailed;
    }

    int descend = 1;
    if (!empty(down)) {
        descend = session->DispatchFunction(wd, down, arguments, nullptr);
        if (session->GetBreakEnum() == 1)
            return kBreak;
    }
    if (descend != 0) {
        const int children = WalkChildren(*wd, *session, function, down, arguments, visited, depth);
        if (children != 0 && children != kBreak)
            return children;
    }
    const int result = session->DispatchFunction(wd, function, arguments, arguments);
    if (result == 0)
        return 0;
    if ((session->GetTestMask() & kTraceBits) == kTraceBits)
        LogElement(result, record);
    return session->GetBreakEnum() == 1 ? kBreak : kFailed;
}

int Selection_EnumStruct(VTL_DB_WD* context, const char* name, const char* function,
                         const char* pre, const char* down, const char* post,
                         const char* arguments) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = wd != nullptr ? wd->getCU() : nullptr;
    if (session == nullptr || empty(name) || empty(function))
        return kFailed;
    CComPtr<IVantrelSelection> roots;
    if (FAILED(session->GetNamedSelectionRegistry()->Clone(name, &roots)) || roots == nullptr) {
        errplog(0, "Could not retrieve a selection by name %s", name);
        return kFailed;
    }
    LONG count = 0;
    if (FAILED(roots->get_Count(&count)) || count == 0)
        return kFailed;

    if (!empty(pre))
        session->DispatchFunction(wd, pre, arguments, "");
    session->SetBreakEnum(0);
    VisitedRecords visited;
    int last = 0;
    for (LONG position = 0; last == 0 && position < count; ++position) {
        CComPtr<IRecordBuffer> record;
        if (FAILED(roots->GetRecordAt(position, &record)) || record == nullptr) {
            // A root that cannot be read is not passed over: the walk would answer as if it had
            // gone through.
            errplog(0, "Could not retrieve record %d of root selection", position);
            last = kFailed;
            break;
        }
        VTL_DB_WD root(*wd);
        root.setIRecordBuffer(record);
        last =
            call_pub_func_for_each_selection_element(&root, function, down, arguments, visited, 0);
    }
    // A walk that an element's failure ended is no success, whatever the break flag says.
    const int result = last == kFailed ? kFailed : session->GetBreakEnum();
    session->SetBreakEnum(0);
    if (!empty(post))
        session->DispatchFunction(wd, post, arguments, "");
    return result;
}

HRESULT GetFolderOfTypeSymbol(ISession* session, const char* entityType, const char* symbol,
                              IVantrelFolder** folder) {
    if (folder == nullptr)
        return E_POINTER;
    *folder = nullptr;
    ITypeModel* model = session != nullptr ? session->GetTypeModel() : nullptr;
    std::string value;
    if (model == nullptr || empty(entityType) || !model->GetTypeSymbol(entityType, symbol, value))
        return E_FAIL;
    return GetFolderA(session, value, folder);
}

HRESULT GetDescendFolder(VTL_DB_WD* context, IVantrelFolder** folder) {
    if (folder == nullptr)
        return E_POINTER;
    *folder = nullptr;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return E_FAIL;
    char* type = wd->getEntityType();
    const std::string entityType = type != nullptr ? type : "";
    str_free(&type);
    for (const char* symbol : {"IdentityFolder", "BaseFolder"}) {
        if (SUCCEEDED(GetFolderOfTypeSymbol(wd->getCU(), entityType.c_str(), symbol, folder)) &&
            *folder != nullptr)
            return S_OK;
        if (*folder != nullptr) {
            (*folder)->Release();
            *folder = nullptr;
        }
    }
    *folder = wd->getIFolder();
    if (*folder == nullptr)
        return E_FAIL;
    (*folder)->AddRef();
    return S_OK;
}
