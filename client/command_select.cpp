/*
 * Lists the first records of a folder, narrowed by an optional condition, and then tells how many
 * of how many were shown. The folder makes the selection, the condition is added before the
 * update, and the records are fetched by position once the reader has been waited for. Rows are
 * collected for aligned columns at a terminal and printed one by one otherwise.
 */
#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/record_listing.h"
#include "client/terminal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"

#include <algorithm>
#include <unistd.h>
#include <vector>

int RunSelect(const ClientOptions& options) {
    LoginCredentials credentials;
    // Declared before the folder and the selection, so it is destroyed after them and their
    // pointers are released while the session still exists.
    ModuleSession session;
    if (const int status = LogIn(options, credentials, session); status != kExitDone)
        return status;
    credentials.password.reset();

    const std::string& name = options.folder;
    CComPtr<IVantrelFolder> folder;
    HRESULT hr = session.user->GetFolder(CComBSTR(std::string_view(name)), &folder);
    if (FAILED(hr) || !folder)
        return FailCall(kExitFolder, "no folder " + name, hr);
    CComPtr<IVantrelSelection> selection;
    hr = folder->CreateSelection(&selection);
    if (FAILED(hr) || !selection)
        return FailCall(kExitFolder, "no selection of " + name, hr);
    // Without a condition, nothing is added to the selection.
    if (options.condition) {
        hr = selection->And(CComBSTR(std::string_view(*options.condition)));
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
    // At a terminal the columns are aligned; piped, each record is one line of tab-separated
    // values for the next program.
    const bool terminal = isatty(STDOUT_FILENO);
    // The field names are the first row, so they are aligned with the values and appear even when
    // no record is found.
    std::vector<std::vector<std::string>> rows{names};
    if (!terminal)
        PrintLine(HeaderLine(names));
    LONG shown = 0;
    // Positions count from 0, the message about a failed read from 1. With 50 records and a limit
    // of 20, positions 0 to 19 are read and shown ends at 20; with 3 records the loop stops after
    // position 2.
    for (LONG position = 0; position < std::min<LONG>(count, options.limit); ++position) {
        CComPtr<IRecordBuffer> record;
        hr = selection->GetRecordAt(position, &record);
        if (FAILED(hr) || !record)
            return FailCall(
                kExitFolder,
                "record " + std::to_string(position + 1) + " of " + name + " cannot be read", hr);
        // Aligning needs the widths of all rows, so a failed read at a terminal prints no rows,
        // while piped output already holds the earlier records.
        if (terminal)
            rows.push_back(RecordCells(*record, names.size()));
        else
            PrintLine(RecordLine(*record, names.size()));
        ++shown;
    }
    if (terminal) {
        for (const std::string& line : AlignedLines(rows))
            PrintLine(line);
    }
    // The count once the listing is read: a read that failed meanwhile is no listing.
    hr = selection->get_Count(&count);
    if (FAILED(hr))
        return FailCall(kExitFolder, "the selection of " + name + " failed", hr);
    PrintLine(CountLine(shown, count));
    return kExitDone;
}
