#include "client/demo_export.h"

#include "base/ini_file.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "dataobjects/named_selection.h"
#include "interfaces/named_maps.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Substituted(IRecordBuffer* record, const char16_t* text) {
    CComBSTR result;
    record->Substitute(CComBSTR(text), &result);
    return result.ToAnsi();
}

// A value of the data object EXP ("" when it has none).
std::string Value(INamedMaps& maps, const char* key) {
    const char* value = maps.GetValue("EXP", key);
    return value != nullptr ? value : "";
}

// The package folder's files and its ini, a line each; the folder as the session names it (code
// page 1252, with a separator at its end).
void ShowPackage(const std::string& folder) {
    const fs::path path = fs::path(platform::com::AnsiToUtf8(folder)).parent_path();
    const std::string name = platform::com::Utf8ToAnsi(path.filename().string());
    std::set<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path, error))
        files.insert(platform::com::Utf8ToAnsi(entry.path().filename().string()));
    PrintLine("package " + name + "/:");
    for (const std::string& file : files)
        PrintLine("  " + file);
    PrintLine(std::string("archive ") + name + ".zip" +
              (fs::exists(path.string() + ".zip", error) ? "" : " (missing)"));
    PrintLine("VANTREL_Export.ini:");
    const std::string ini = platform::com::Utf8ToAnsi((path / "VANTREL_Export.ini").string());
    IniFile text(ini.c_str(), 1);
    for (const char* section : {"VANTREL_Export", "AllElements", "AllXrefs", "AllHistory"}) {
        PrintLine(std::string("  [") + section + "]");
        for (const char* entry = text.FirstEntry(section); entry != nullptr;
             entry = text.NextEntry())
            PrintLine(std::string("  ") + entry);
    }
}

} // namespace

std::string ShowExport() {
    PrintSection("Export and import");
    const auto made = MakeDemoDatabase("demo-export", false, "demo", true);
    if (!made)
        return "";
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return "";
    const CComPtr<IRecordBuffer> first = DemoElement(*session, "Export demo 1");
    const CComPtr<IRecordBuffer> second = DemoElement(*session, "Export demo 2");
    CComPtr<IVantrelFolder> folder;
    if (first == nullptr || second == nullptr || FAILED(first->get_Folder(&folder)))
        return PrintDemoFailure("the demo's parts cannot be read (see errlog.err)"), "";
    VTL_DB_WD context;
    context.setCU(session.p);
    context.setIRecordBuffer(first);
    ShowCall(*session, context, "___LinkElement", "QELKEY=" + Substituted(second, u"#(QELKEY)"));
    NamedSelection& named = *session->GetNamedSelectionRegistry();
    named.Selection_Create(folder, "S");
    named.AddRecord("S", first);
    named.AddRecord("S", second);
    // The dialog of the element types to follow, then the collection without the confirmation.
    ShowCall(*session, context, "___ExportDlg", "S EXP -sele");
    if (ShowCall(*session, context, "___ExportCollect", "EXP -noconfirm") != 0)
        return "";
    INamedMaps& maps = *session->GetNamedMaps();
    PrintLine("collected: " + Value(maps, "exportElementCount") + " elements, " +
              Value(maps, "exportFilesCount") + " files of " + Value(maps, "exportFilesSize") +
              " bytes; element folders: " + Value(maps, "AllElementFolders") +
              "; history folders: " + Value(maps, "AllHistoryFolders"));
    // The confirmation's values, as the client's dialog sets them.
    maps.SetValue("EXP", "outputDirectory", DemoInstallationFolder(*made));
    maps.SetValue("EXP", "outputFileName", "export");
    maps.SetValue("EXP", "exportDesc", "the demo's parts");
    std::string archive;
    if (ShowCall(*session, context, "___ExportExecute", "EXP") == 0) {
        const std::string package = Value(maps, "exportOutputDirectory");
        ShowPackage(package);
        archive = fs::path(platform::com::AnsiToUtf8(package)).parent_path().string() + ".zip";
    }
    ShowCall(*session, context, "___ExportDataObjectDestroy", "EXP");
    return archive;
}
