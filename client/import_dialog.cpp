// The console client's import dialog.
#include "client/import_dialog.h"

#include "client/cancel_answer.h"
#include "interfaces/script_literal.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"

#include <strings.h>

#include <filesystem>
#include <system_error>

namespace client {

namespace {

namespace fs = std::filesystem;

// The newer of the current choice and the file.
void TakeNewer(const fs::path& file, fs::path& newest, fs::file_time_type& time) {
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(file, error);
    if (!error && (newest.empty() || written > time)) {
        newest = file;
        time = written;
    }
}

} // namespace

std::string NewestPackage() {
    std::error_code error;
    fs::path newest;
    fs::file_time_type time;
    for (const fs::directory_entry& entry : fs::directory_iterator(".", error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file(error) && strcasecmp(extension.c_str(), ".zip") == 0)
            TakeNewer(entry.path(), newest, time);
    }
    if (newest.empty())
        for (const fs::directory_entry& entry : fs::directory_iterator(".", error))
            if (entry.is_directory(error) &&
                fs::is_regular_file(entry.path() / "VANTREL_Export.ini", error))
                TakeNewer(entry.path() / "VANTREL_Export.ini", newest, time);
    return newest.empty() ? "" : platform::com::Utf8ToAnsi(newest.lexically_normal().string());
}

LONG ImportDialog(IVantrelFolder* folder, const std::string& map, const ShowLine& show,
                  const AskLine& ask) {
    if (folder == nullptr) {
        show("[client] ImportDlg " + map + ": no folder to store the package in");
        return -1;
    }
    // A package the import named stands in the map; else the newest one here. The map's name
    // goes into the substituted lines as data: its "$", "#" and "@" stand escaped.
    const std::string mapWord = subst_escape_markers(map);
    CComBSTR named;
    folder->Substitute(CComBSTR(std::string_view("#(Map get " + mapWord + " ImportPackageFile)")),
                       &named);
    const std::string fallback = named.Length() > 0 ? named.ToAnsi() : NewestPackage();
    std::string package = ask("[client] Package to import (zip file or VANTREL_Export.ini), "
                              "or cancel",
                              fallback);
    if (IsCancelAnswer(package))
        return 1;
    if (package.empty())
        package = fallback;
    if (package.empty()) {
        show("[client] ImportDlg " + map + ": no package to import");
        return -1;
    }
    show("[client] ImportDlg " + map + ": " + package);
    // "___Map" substitutes its argument: the path's "$", "#" and "@" stand escaped. A choice
    // that cannot be stored fails the dialog, so that no package the map held before is imported.
    const std::string setting =
        "set " + mapWord + " ImportPackageFile=" + subst_escape_markers(package);
    LONG result = -1;
    if (FAILED(folder->CallFunction(nullptr, CComBSTR(u"___Map"),
                                    CComBSTR(std::string_view(setting)), nullptr, &result)) ||
        result != 0) {
        show("[client] ImportDlg " + map + ": the package cannot be stored in the map");
        return -1;
    }
    return 0;
}

} // namespace client
