// Names with characters beyond ASCII, run by the console client as a program: the shell's file
// commands make and read files whose names are UTF-8 on disk, and a document whose file name has
// an umlaut is found by its document type and measured.
#include "client_program.h"

#include "platform/ado/connection.h"
#include "support/temp_dir.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;

class ClientDiskNamesTest : public clienttest::DemoDatabaseTest {};

TEST_F(ClientDiskNamesTest, TheShellsFileCommandsNameFilesInUtf8) {
    // The user's words are UTF-8, as the terminal gives them.
    ClientRun run = AsDemo({"shell", "wr(gr\xc3\xbc\xc3\x9f"
                                     "e.txt) x"});
    EXPECT_EQ(run.out, "___Shell -> 0\nErrorlevel=0\n") << Describe(run);
    EXPECT_EQ(testsupport::ReadFile(m_dir + "/gr\xc3\xbc\xc3\x9f"
                                            "e.txt"),
              "x\r\n");

    testsupport::WriteFile(m_dir + "/d\xc3\xa4tei.txt", "Zeile 1\r\nZeile 2\r\n");
    run = AsDemo({"shell", "cat(out.txt) d\xc3\xa4tei.txt"});
    EXPECT_EQ(run.out, "___Shell -> 0\nErrorlevel=0\n") << Describe(run);
    EXPECT_EQ(testsupport::ReadFile(m_dir + "/out.txt"), "Zeile 1\r\nZeile 2\r\n");
}

TEST_F(ClientDiskNamesTest, ADocumentWithAnUmlautInItsNameIsFoundAndMeasured) {
    _ConnectionPtr connection = tools::OpenServerConnection(m_made);
    connection->Execute(CComBSTR(std::string_view("UPDATE ELEMENT SET FILE_NAME = 'Pr\xfc"
                                                  "fbericht' "
                                                  "WHERE NAME = 'Document demo'")),
                        nullptr, adCmdText);
    // On disk the extension is in capitals: the document type finds the file without regard
    // to case.
    fs::create_directories(m_dir + "/documents/originals");
    testsupport::WriteFile(m_dir + "/documents/originals/Pr\xc3\xbc"
                                   "fbericht.TXT",
                           "12345");

    EXPECT_EQ(
        clienttest::DemoElementText("Document demo", "#(DOCNAME0)", clienttest::kDemoPassword),
        "documents\\originals\\Pr\xc3\xbc"
        "fbericht.TXT");
    const std::string key =
        clienttest::DemoElementText("Document demo", "#(QELKEY)", clienttest::kDemoPassword);
    ClientRun run = AsDemo({"--key", key, "call", "___CheckExtensionFlags"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    run = AsDemo({"select", "ELEMENT", "NAME='Document demo'"});
    EXPECT_EQ(clienttest::SelectedField(run.out, "FILE_SIZE"), "5") << Describe(run);
    EXPECT_NE(clienttest::SelectedField(run.out, "FILE_UTC"), "") << Describe(run);
}

} // namespace
