// IVantrelUser's calls of the system's functions by name (with the record of a client's key), of
// string functions, and of the periodic tasks (DbDatasync).
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/lookup_key.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "session/application_role.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// The text for the log: "NULL" for a blank one.
std::string LogText(const std::string& text) {
    return empty(text.c_str()) ? "NULL" : text;
}

} // namespace

ElementLookup CVANTRELUser::LookUpElement(VTL_DB_WD* context, const char* key) {
    // The key's "Where" expansion names the base folder of the element's entity type; the first
    // record of that folder with the key becomes the context's record. A key that names no
    // element, or a folder that cannot be had, leaves the context without one; so does a read
    // that fails, which is told apart: also one that a step reports on the way (a folder's
    // definition, a selection's reader) without failing the step itself.
    const std::optional<std::string> normalised =
        base::NormaliseLookupKey(key != nullptr ? key : "");
    if (context == nullptr || !normalised)
        return ElementLookup::None;
    const std::uint64_t failures = GetDatabaseFailureCount();
    const auto none = [this, failures] {
        return GetDatabaseFailureCount() != failures ? ElementLookup::ReadFailed
                                                     : ElementLookup::None;
    };
    const std::string where =
        "@(Where \"db=ELEMENT\" \"QELKEY=" + *normalised + "\" #(ETYPE Basefolder))";
    const SubstitutionResult folderName = SubstituteFunctions(context, where.c_str());
    if (folderName.failed())
        return ElementLookup::ReadFailed;
    std::string name = folderName.textOr(std::nullopt).value_or("");
    trim(name.data(), name.c_str());
    name.resize(std::strlen(name.c_str()));
    CComPtr<IVantrelFolder> folder;
    if (name.empty() || FAILED(GetFolder(CComBSTR(std::string_view(name)), &folder)) ||
        folder == nullptr)
        return none();
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    if (FAILED(folder->CreateSelection(&selection)) || selection == nullptr ||
        FAILED(selection->ClearCriteria()) ||
        FAILED(selection->AddANDCriterium(
            CComBSTR(u"QELKEY"), CComBSTR(std::string_view(*normalised)), CComBSTR(u"="))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return ElementLookup::ReadFailed;
    if (count < 1)
        return none();
    CComPtr<IRecordBuffer> record;
    if (FAILED(selection->GetRecordAt(0, &record)) || record == nullptr)
        return ElementLookup::ReadFailed;
    context->setIRecordBuffer(record);
    return ElementLookup::Found;
}

HRESULT CVANTRELUser::CallFunction(BSTR qelkey, BSTR FuncName, BSTR arg1, BSTR argopt,
                                   LONG* pRetval) {
    if (pRetval == nullptr)
        return E_POINTER;
    const std::string key = platform::com::BstrToAnsi(qelkey);
    const std::string name = platform::com::BstrToAnsi(FuncName);
    const std::string argument = platform::com::BstrToAnsi(arg1);
    const std::string text = platform::com::BstrToAnsi(argopt);
    try {
        VTL_DB_WD context;
        context.setCU(this);
        const ElementLookup found =
            empty(key.c_str()) ? ElementLookup::Found : LookUpElement(&context, key.c_str());
        if (found == ElementLookup::None)
            errplog(1,
                    "Interface IVantrelUser, Function CallFunction(%s): no element has the key %s",
                    LogText(name).c_str(), key.c_str());
        // An element that may be there is never left out of the call: the call is not made.
        if (found == ElementLookup::ReadFailed) {
            errplog(1,
                    "Interface IVantrelUser, Function CallFunction(%s): the read of the element "
                    "with the key %s failed, the function is not called",
                    LogText(name).c_str(), key.c_str());
            return E_FAIL;
        }
        *pRetval = DispatchFunction(&context, name.c_str(), argument.c_str(), text.c_str());
        return S_OK;
    } catch (...) {
        errplog(1,
                "Interface IVantrelUser, Function CallFunction(%s,%s,%s,%s), unhandled Exception",
                LogText(key).c_str(), LogText(name).c_str(), LogText(argument).c_str(),
                LogText(text).c_str());
        return E_FAIL;
    }
}

HRESULT CVANTRELUser::CallStrFunction(BSTR qelkey, BSTR FuncName, BSTR arg1, BSTR argopt,
                                      BSTR* pRetval) {
    if (pRetval == nullptr)
        return E_POINTER;
    *pRetval = nullptr;
    {
        // The string result of an earlier call must not show through.
        VTL_DB_WD context;
        context.setCU(this);
        CallInternalFunction(&context, "___ReturnString", "", "");
    }
    LONG ignored = 0;
    const HRESULT called = CallFunction(qelkey, FuncName, arg1, argopt, &ignored);
    if (FAILED(called))
        return called;
    CComBSTR request(std::string_view("#(___Returnstring)"));
    return Substitute(request, pRetval);
}

HRESULT CVANTRELUser::DbDatasync() {
    // A run that leads back here must not start another one.
    if (m_dataSyncRunning)
        return 0;
    m_dataSyncRunning = true;
    HRESULT result = 0;
    try {
        // A web server runs the tasks until a run finds nothing more to do.
        const bool repeat = m_applicationRole && m_applicationRole->IsWebServer();
        do {
            result = m_intervalTaskList.Run(this);
        } while (repeat && result != CIntervalTaskList::kNoTaskRan);
    } catch (...) {
        // The run ends; the result kept so far stands.
    }
    m_dataSyncRunning = false;
    return result;
}
