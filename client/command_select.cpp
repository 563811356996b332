#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/record_listing.h"
#include "client/terminal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"

#include <algorithm>
#include <vector>

int RunSelect(const ClientOptions& options) {
    LoginCredentials credentials;
    ModuleSession session;
    if (const int status = LogIn(options, credentials, session); status != kExitDone)
        return status;
    credentials.password.reset();

    const std::string& name = options.folder;
    CComPtr<IVantrelFolder> folder;
    HRESULT hr = session.user->GetFolder(FromUtf8(name), &folder);
    if (FAILED(hr) || !folder)
        return FailCall(kExitFolder, "no folder " + name, hr);
    CComPtr<IVantrelSelection> selection;
    hr = folder->CreateSelection(&selection);
    if (FAILED(hr) || !selection)
        return FailCall(kExitFolder, "no selection of " + name, hr);
    if (options.condition) {
        hr = selection->And(FromUtf8(*options.condition));
        if (FAILED(hr))
            return FailCall(kExitFolder, "the condition is refused", hr);
    }
    hr = selection->DoUpdate();
    if (FAILED(hr))
        return FailCall(kExitFolder, "the selection of " + name + " failed", hr);
    WaitForReader(*selection);
    LONG count = 0;
    hr = selection->get_Count(&count);
    if (FAILED(hr))
        return FailCall(kExitFolder, "the selection of " + name + " has no count", hr);

    const std::vector<std::string> names = FieldNames(*folder);
    PrintLine(HeaderLine(names));
    for (LONG position = 0; position < std::min<LONG>(count, options.limit); ++position) {
        CComPtr<IRecordBuffer> record;
        hr = selection->GetRecordAt(position, &record);
        if (FAILED(hr) || !record)
            return FailCall(
                kExitFolder,
                "record " + std::to_string(position + 1) + " of " + name + " cannot be read", hr);
        PrintLine(RecordLine(*record, names.size()));
    }
    selection->get_Count(&count);
    PrintLine(std::to_string(count) + (count == 1 ? " record" : " records"));
    return kExitDone;
}
