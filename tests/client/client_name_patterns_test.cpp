// Names that would act as patterns or leave the system's code page, run by the console client as
// a program: a document's name with a wildcard deletes only its own files, and zip and unzip
// refuse a name the system cannot write and find a file named in another case.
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

class ClientNamePatternsTest : public clienttest::DemoDatabaseTest {};

TEST_F(ClientNamePatternsTest, ADocumentNamedWithAWildcardTakesOnlyItsOwnFiles) {
    _ConnectionPtr connection = tools::OpenServerConnection(m_made);
    connection->Execute(CComBSTR(std::string_view(
                            "UPDATE ELEMENT SET FILE_NAME = 'x*' WHERE NAME = 'Document demo'")),
                        nullptr, adCmdText);
    const std::string folder = m_dir + "/documents/originals/";
    fs::create_directories(folder);
    for (const char* name : {"x*.txt", "xyz.txt", "xa.doc"})
        testsupport::WriteFile(folder + name, name);
    testsupport::WriteFile(m_dir + "/documents/keep.txt", "keep");
    const std::string key =
        clienttest::DemoElementText("Document demo", "#(QELKEY)", clienttest::kDemoPassword);
    const ClientRun run = AsDemo({"--key", key, "call", "___DeleteRecord", "2"});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "___DeleteRecord -> 0") << Describe(run);
    EXPECT_FALSE(fs::exists(folder + "x*.txt"));
    EXPECT_TRUE(fs::exists(folder + "xyz.txt"));
    EXPECT_TRUE(fs::exists(folder + "xa.doc"));
    EXPECT_TRUE(fs::exists(m_dir + "/documents/keep.txt"));
}

TEST_F(ClientNamePatternsTest, ZipAndUnzipTakeNamesAsTheBoundaryFindsThem) {
    testsupport::WriteFile(m_dir + "/drawing.txt", "drawing");
    testsupport::WriteFile(m_dir + "/?mega.txt", "another file");
    struct Case {
        const char* line; // UTF-8, as the terminal gives it
        const char* answer;
        const char* made;    // a name that must exist afterwards, or null
        const char* notMade; // a name that must not, or null
    };
    const Case kCases[] = {
        {"zip(-o om.zip \xCE\xA9mega.txt)", "___Shell -> -2", nullptr, "om.zip"},
        {"zip(-o x1.zip DRAWING.TXT)", "___Shell -> 0", "x1.zip", nullptr},
        {"zip(X1.ZIP drawing.txt)", "___Shell -> 0", nullptr, "X1.ZIP"},
        {"unzip(x1.zip \xCE\xA9ziel)", "___Shell -> -2", nullptr, "?ziel"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        const ClientRun run = AsDemo({"shell", c.line});
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.answer) << Describe(run);
        if (c.made) {
            EXPECT_TRUE(fs::exists(m_dir + "/" + c.made));
        }
        if (c.notMade) {
            EXPECT_FALSE(fs::exists(m_dir + "/" + c.notMade));
        }
    }
    EXPECT_EQ(testsupport::ReadFile(m_dir + "/?mega.txt"), "another file");
}

} // namespace
