// "vantrel subst": a text substituted completely through the module's helper object
// (VantrelHelper, made through the module's class factory, as the desktop client makes it) by the
// session, by a folder, or by the first record of a folder's selection; with --dbspec the
// folder's database-specific tokens first.
#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_helper_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/class_factory.h"

namespace {

// The first record of the folder's selection with the condition: kExitDone and the record, or
// the status of the failure told.
int FirstRecord(IVantrelFolder& folder, const ClientOptions& options,
                CComPtr<IRecordBuffer>& record) {
    const std::string& name = options.folder;
    CComPtr<IVantrelSelection> selection;
    HRESULT hr = folder.CreateSelection(&selection);
    if (FAILED(hr) || !selection)
        return FailCall(kExitFolder, "no selection of " + name, hr);
    hr = selection->And(CComBSTR(std::string_view(*options.condition)));
    if (FAILED(hr))
        return FailCall(kExitFolder, "the condition is refused", hr);
    hr = selection->DoUpdate();
    if (FAILED(hr))
        return FailCall(kExitFolder, "the selection of " + name + " failed", hr);
    hr = selection->GetRecordAt(0, &record);
    if (FAILED(hr) || !record)
        return FailCall(kExitFolder, "no record of " + name + " meets the condition", hr);
    return kExitDone;
}

// The module's helper object: kExitDone and the helper, or kExitModule told.
int MakeHelper(const ServerModule& module, CComPtr<IVantrelHelper>& helper) {
    CComPtr<IClassFactory> factory;
    HRESULT hr = module.GetClassObject(CLSID_VantrelHelper, IID_IClassFactory,
                                       reinterpret_cast<void**>(&factory));
    if (FAILED(hr) || !factory)
        return FailCall(kExitModule, "the module has no class VantrelHelper", hr);
    hr = factory->CreateInstance(nullptr, IID_IVantrelHelper, reinterpret_cast<void**>(&helper));
    if (FAILED(hr) || !helper)
        return FailCall(kExitModule, "the module makes no helper object", hr);
    return kExitDone;
}

} // namespace

int RunSubst(const ClientOptions& options) {
    LoginCredentials credentials;
    ModuleSession session;
    if (const int status = LogIn(options, credentials, session); status != kExitDone)
        return status;
    credentials.password.reset();
    CComPtr<IVantrelHelper> helper;
    if (const int status = MakeHelper(*session.module, helper); status != kExitDone)
        return status;

    CComPtr<IVantrelFolder> folder;
    CComPtr<IRecordBuffer> record;
    if (!options.folder.empty()) {
        const HRESULT hr =
            session.user->GetFolder(CComBSTR(std::string_view(options.folder)), &folder);
        if (FAILED(hr) || !folder)
            return FailCall(kExitFolder, "no folder " + options.folder, hr);
        if (options.condition) {
            if (const int status = FirstRecord(*folder, options, record); status != kExitDone)
                return status;
        }
    }
    const CComBSTR text = CComBSTR(std::string_view(options.text));
    CComBSTR result;
    const HRESULT hr =
        options.dbspec
            ? helper->SubstituteComplete_DBSpec(session.user, folder, record, text, &result)
            : helper->SubstituteComplete(session.user, folder, record, text, &result);
    // A call that failed (a read or a key it needed, logged) leaves its marks in the text.
    if (FAILED(hr))
        return FailCall(kExitOther, "the text cannot be substituted, marks left unresolved", hr);
    PrintLine(result.ToAnsi());
    if (hr == S_FALSE)
        return Fail(kExitDone, "marks left unresolved");
    return kExitDone;
}
