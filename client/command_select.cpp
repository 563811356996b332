#include "client/commands.h"

#include "client/exit_status.h"
#include "client/module_session.h"
#include "client/terminal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_variant.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A value as one cell of a line: null and empty values as nothing, tabs and line ends as blanks.
std::string Cell(const VARIANT& value) {
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return {};
    CComVariant text;
    if (FAILED(text.ChangeType(VT_BSTR, &value)))
        return "?";
    std::string cell = CComBSTR(text.bstrVal).ToAnsi();
    std::replace_if(
        cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return cell;
}

std::string Joined(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i == 0 ? "" : "\t") + cells[i];
    return line;
}

// The folder's field names, in field order.
std::vector<std::string> FieldNames(IVantrelFolder& folder) {
    std::vector<std::string> names;
    CComPtr<IRecordBuffer> empty;
    LONG count = 0;
    if (FAILED(folder.CreateBuffer(&empty)) || !empty || FAILED(empty->get_FieldCount(&count)))
        return names;
    for (LONG i = 0; i < count; ++i) {
        CComBSTR name;
        folder.GetFieldName(i, &name);
        names.push_back(name.ToAnsi());
    }
    return names;
}

// Waits until the selection's reader has read every record.
void WaitForReader(IVantrelSelection& selection) {
    VARIANT_BOOL running = VARIANT_TRUE;
    while (SUCCEEDED(selection.IsUpdateRunning(&running)) && running != VARIANT_FALSE)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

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
    PrintLine(Joined(names));
    for (LONG position = 0; position < std::min<LONG>(count, options.limit); ++position) {
        CComPtr<IRecordBuffer> record;
        hr = selection->GetRecordAt(position, &record);
        if (FAILED(hr) || !record) {
            // While the reader runs the count is an estimate: rows deleted meanwhile end the
            // records before it, and the count then tells where they ended.
            if (SUCCEEDED(selection->get_Count(&count)) && position >= count)
                break;
            return FailCall(
                kExitFolder,
                "record " + std::to_string(position + 1) + " of " + name + " cannot be read", hr);
        }
        std::vector<std::string> cells;
        for (LONG field = 0; field < static_cast<LONG>(names.size()); ++field) {
            CComVariant value;
            record->GetValue(CComVariant(field), &value);
            cells.push_back(Cell(value));
        }
        PrintLine(Joined(cells));
    }
    selection->get_Count(&count);
    PrintLine(std::to_string(count) + (count == 1 ? " record" : " records"));
    return kExitDone;
}
