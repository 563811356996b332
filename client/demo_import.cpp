/*
 * Takes a package archive through the import functions in a fresh database and reads the results
 * back between the steps. ShowImport copies the archive beside the new ini file and puts its path
 * into the named map IMP; unpacking, executing and the per-element import then follow in that
 * order. The staging table's name comes back through the same map and feeds the later queries.
 * ShowRecords does the reading, through a selection on the given folder.
 */
#include "client/demo_import.h"

#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "interfaces/named_maps.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each record of the folder that meets the criterion, as the text substituted in it.
void ShowRecords(CVANTRELUser& session, const std::string& folderName, const std::string& criterion,
                 const char16_t* line) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    // The tests run left to right, so CreateSelection is not reached when GetFolder has failed and
    // the folder is null.
    if (FAILED(session.GetFolder(CComBSTR(std::string_view(folderName)), &folder)) ||
        FAILED(folder->CreateSelection(&selection)))
        return PrintDemoFailure("  (" + folderName + " cannot be read)");
    selection->And(CComBSTR(std::string_view(criterion)));
    LONG count = 0;
    if (FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return PrintDemoFailure("  (" + folderName + " cannot be read)");
    // Positions run from 0 to count - 1. A record that cannot be fetched, loaded or substituted is
    // left out and the loop goes on.
    for (LONG position = 0; position < count; ++position) {
        CComPtr<IRecordBuffer> record;
        CComBSTR text;
        // Read again: the folder may hold the record as it was before the check changed it.
        if (SUCCEEDED(selection->GetRecordAt(position, &record)) &&
            SUCCEEDED(record->Load(nullptr)) &&
            SUCCEEDED(record->Substitute(CComBSTR(line), &text)))
            PrintLine("  " + text.ToAnsi());
    }
}

} // namespace

void ShowImport(const std::string& archive) {
    std::error_code error;
    // With the error_code argument a failed check gives false instead of throwing, so a path that
    // cannot be examined ends the part as quietly as a missing file.
    if (archive.empty() || !fs::exists(archive, error))
        return;
    const auto made = MakeDemoDatabase("demo-import", false, "demo", true);
    if (!made)
        return;
    const CComPtr<CVANTRELUser> session = LogInDemoUser(*made);
    if (!session)
        return;
    const fs::path copy = fs::path(made->ini_file).parent_path() / fs::path(archive).filename();
    fs::copy_file(archive, copy, fs::copy_options::overwrite_existing, error);
    PrintLine("second database: " + platform::com::Utf8ToAnsi(copy.filename().string()) +
              " copied into its folder");
    VTL_DB_WD context;
    context.setCU(session.p);
    // The package as the client's import dialog chooses it.
    ShowCall(*session, context, "___Map", "create IMP");
    session->GetNamedMaps()->SetValue("IMP", "ImportPackageFile",
                                      platform::com::Utf8ToAnsi(copy.string()));
    ShowCall(*session, context, "___ImportUnPack", "IMP");
    // Not silent: the client shows the summary of the staged statuses.
    ShowCall(*session, context, "___ImportExecute", "IMP -noshow");
    // A null value must not reach the std::string constructor, and the copy keeps the name usable
    // whatever the later calls do to the map.
    const char* staging = session->GetNamedMaps()->GetValue("IMP", "ALLELEMENTS_Table");
    const std::string elements = staging != nullptr ? staging : "";
    PrintLine("staged in " + elements + " (QEL_IMP_STATUS: 0 new, 2 changed, 6 unchanged):");
    ShowRecords(*session, elements, "QELKEY > 0", u"#(NAME): #(QEL_IMP_STATUS)");
    // The argument has three parts: the staging table to go through, the quoted criterion that
    // picks the master elements, and the call to make for each record found.
    ShowCall(*session, context, "___ForAllRela",
             "db=" + elements + " \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent");
    PrintLine("links of the imported parts:");
    // The subselect keeps only the links whose parent key occurs in the staging table.
    ShowRecords(*session, "XREF_ELEMENT", "PARENT_QELKEY IN (SELECT QELKEY FROM " + elements + ")",
                u"#(PARENT_QELKEY) -> #(CHILD_QELKEY) #(RELATIONSHIP_ID)");
    PrintLine("import folder records:");
    ShowRecords(*session, "ELEMENT", "ENTITY_TYPE = 'QEL.FOLDER.IMPORT'", u"#(LONG_DESC)");
    // The same package again.
    ShowCall(*session, context, "___ImportExecute", "IMP -silent");
}
