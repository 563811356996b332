// The document types as the console client shows them: the document types of a fresh database
// through "vantrel subst", and the demonstration's document-type section.
#include "client_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using clienttest::Describe;
using clienttest::kDemoPassword;
using clienttest::RunClient;

TEST(ClientDocTypes, SubstListsTheDocumentTypesOfTheConfiguration) {
    clienttest::MakeDemoDatabase(kDemoPassword);
    const clienttest::ClientRun run = clienttest::RunAsDemo(
        {"subst", "--folder", "DEMO_DOCUMENT", "#(DTYDocTypes:)"}, kDemoPassword);
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_NE((" " + run.out).find(" DEMODOC"), std::string::npos) << Describe(run);
}

TEST(ClientDocTypes, TheDemonstrationShowsADocumentsFiles) {
    const clienttest::ClientRun run = RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string section = clienttest::DemoSection(run.out, "Document types");
    for (const char* line : {
             "document type DEMODOC (Demo document):",
             "#(PATH0)  ->  documents\\originals\\\n",
             "#(PATH01)  ->  documents/previews/\n",
             "#(EXT0)  ->  txt\n",
             "#(DOCNAME0)  ->  documents\\originals\\pump.txt\n",
             "#(DOCNAME1)  ->  documents\\previews\\pump.pdf\n",
             "doc0exist() before the file is written: 0\n",
             "doc0exist() after: 1, docexist(1): 0\n",
             "CopyDocFilesToDir(demo-doctypes-export) -> 0, wrote:\n"
             "  demo-doctypes-export/DEMODOC/0/pump.txt\n",
         })
        EXPECT_NE(section.find(line), std::string::npos) << line << "\n" << section;
}

} // namespace
