// "vantrel subst": a text substituted by the session, by a folder, or by the first record of a
// folder's selection, as the desktop client asks them.
#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"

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
    hr = selection->And(FromUtf8(*options.condition));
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

} // namespace

int RunSubst(const ClientOptions& options) {
    LoginCredentials credentials;
    ModuleSession session;
    if (const int status = LogIn(options, credentials, session); status != kExitDone)
        return status;
    credentials.password.reset();

    const CComBSTR text = FromUtf8(options.text);
    CComBSTR result;
    HRESULT hr = S_OK;
    if (options.folder.empty()) {
        hr = session.user->Substitute(text, &result);
    } else {
        CComPtr<IVantrelFolder> folder;
        hr = session.user->GetFolder(FromUtf8(options.folder), &folder);
        if (FAILED(hr) || !folder)
            return FailCall(kExitFolder, "no folder " + options.folder, hr);
        if (!options.condition) {
            hr = folder->Substitute(text, &result);
        } else {
            CComPtr<IRecordBuffer> record;
            if (const int status = FirstRecord(*folder, options, record); status != kExitDone)
                return status;
            hr = record->Substitute(text, &result);
        }
    }
    if (FAILED(hr))
        return FailCall(kExitOther, "the text cannot be substituted", hr);
    PrintLine(result.ToAnsi());
    return kExitDone;
}
