// The demonstration's export section, run as the client program runs it: the demo's parts linked
// and collected with their counts, the package's files, archive and ini, and the data object freed;
// then the import of the archive into a second database.
#include "client_program.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(DemoExport, ExportSection) {
    const clienttest::ClientRun run = clienttest::RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << clienttest::Describe(run);
    const std::string section = clienttest::DemoSection(run.out, "Export and import");
    for (const char* line : {
             "___ExportDlg S EXP -sele -> 0\n",
             "___ExportCollect EXP -noconfirm -> 0\n",
             "collected: 2 elements, 0 files of 0 bytes; element folders: ELEMENT ; history "
             "folders: HISTORY_PART\n",
             "___ExportExecute EXP -> 0\n",
             "  AllElements.xml\n  AllElements_Schema.xml\n  AllHistory.xml\n"
             "  AllHistory_Schema.xml\n  AllXrefs.xml\n  AllXrefs_Schema.xml\n"
             "  VANTREL_Export.ini\n",
             "  Export_Version=1.00\n",
             "  Export_User=demo\n  Export_Name=Demo User\n  Export_Info=the demo's parts\n",
             "  [AllXrefs]\n  Data=AllXrefs.xml\n  Schema=AllXrefs_Schema.xml\n",
             "___ExportDataObjectDestroy EXP -> 0\n",
         })
        EXPECT_NE(section.find(line), std::string::npos) << line << "\n" << section;
    // The export's lines, before the import's (a regex over the whole section recurses deeply).
    const std::string exported = section.substr(0, section.find("second database:"));
    EXPECT_TRUE(
        std::regex_search(exported, std::regex("package export_[0-9]{8}_[0-9]{6}/:\n(.|\n)*archive "
                                               "export_[0-9]{8}_[0-9]{6}\\.zip\n")))
        << section;
    EXPECT_TRUE(std::regex_search(exported, std::regex("TableName=QEL_HEXP_[0-9]+_[0-9]+\n")))
        << section;
    // The import into a second database, its texts resolved: the progress, the summary (both
    // parts unchanged), the staged statuses, the imported link, one import folder record, and the
    // package refused again, with the reason on the status line.
    for (const char* line : {
             "___ImportUnPack IMP -> 0\n",
             "[client] status: Loading the elements ... |",
             "\n0\t changed\n2\t unchanged\n",
             "___ImportExecute IMP -noshow -> 0\n",
             "  Export demo 1: 6\n  Export demo 2: 6\n",
             "___ImportElement -struct -silent -> 0\n",
             " DEMO.XREF.PART\n",
             "___ImportExecute IMP -silent -> 2\n",
         })
        EXPECT_NE(section.find(line), std::string::npos) << line << "\n" << section;
    const std::size_t records = section.find("import folder records:");
    const std::string imported = records == std::string::npos ? "" : section.substr(records);
    EXPECT_TRUE(std::regex_search(
        imported,
        std::regex("import folder records:\n  QEL_EXP_[0-9]+_[0-9]+ QEL_XEXP_[0-9]+_[0-9]+ "
                   "QEL_HEXP_[0-9]+_[0-9]+ '[^\n]*'\n"
                   "\\[client\\] status: Import refused: This package was imported before[^\n]*\n"
                   "___ImportExecute")))
        << section;
}

} // namespace
