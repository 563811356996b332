// The console client's document edits, file flags and part-structure print, run as a program
// against a fresh demo database: "Document demo" made by its document type's NEW0 line and its
// file fields filled, opened the second time (which the terminal cannot do: 31), its property
// flag set; a file name that would add commands to the lines; and the structure of "Part demo"
// listed by the terminal's report with no temporary rows left.
#include "client_program.h"

#include "platform/ado/connection.h"
#include "support/temp_dir.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;

class ClientDocumentsTest : public clienttest::DemoDatabaseTest {
protected:
    // The first line of a substitution on the element of that name.
    static std::string Of(const std::string& name, const std::string& text) {
        return clienttest::DemoElementText(name, text, clienttest::kDemoPassword);
    }
    ClientRun CallOn(const std::string& name, const std::vector<std::string>& call) {
        std::vector<std::string> args = {"--key", Of(name, "#(QELKEY)"), "call"};
        args.insert(args.end(), call.begin(), call.end());
        const ClientRun run = AsDemo(args);
        EXPECT_EQ(run.status, 0) << Describe(run);
        return run;
    }
    // A field of the element as "vantrel select ELEMENT" lists it, found by the header.
    std::string Field(const std::string& name, const std::string& field) {
        const ClientRun run = AsDemo({"select", "ELEMENT", "NAME='" + name + "'"});
        EXPECT_EQ(run.status, 0) << Describe(run);
        return clienttest::SelectedField(run.out, field);
    }
    void Execute(const std::string& statement) {
        _ConnectionPtr connection = tools::OpenServerConnection(m_made);
        connection->Execute(CComBSTR(std::string_view(statement)), nullptr, adCmdText);
    }
};

TEST_F(ClientDocumentsTest, TheDocumentIsMadeThenOpenedAndFlagged) {
    std::string document = Of("Document demo", "#(DOCNAME0)");
    ASSERT_EQ(document, "documents\\originals\\documentdemo.txt");
    std::replace(document.begin(), document.end(), '\\', '/');
    const std::string file = m_dir + "/" + document;
    EXPECT_FALSE(fs::exists(file));

    ClientRun run = CallOn("Document demo", {"___EditDocument", "0"});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "___EditDocument -> 0") << Describe(run);
    ASSERT_TRUE(fs::exists(file));
    // The name is one word of the line that made it.
    EXPECT_EQ(testsupport::ReadFile(file), "Document \"Document demo\"\r\n");
    EXPECT_EQ(Field("Document demo", "FILE_EXT"), "txt");
    EXPECT_EQ(Field("Document demo", "FILE_SIZE"), "26");
    EXPECT_NE(Field("Document demo", "FILE_UTC"), "");

    run = CallOn("Document demo", {"___EditDocument", "0"});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "___EditDocument -> 31") << Describe(run);
    EXPECT_NE(run.err.find("[client] command SHELLEXECUTE 'open' '" +
                           Of("Document demo", "#(DOCNAME0)") + "'"),
              std::string::npos)
        << Describe(run);

    // Neither edit leaves a line in the error log: the demo takes no part in replication.
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_EQ(log.find("(88888)"), std::string::npos) << log;

    run = CallOn("Document demo", {"___SetFilePropsDirty", "TRUE"});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "___SetFilePropsDirty -> 0") << Describe(run);
    EXPECT_EQ(Field("Document demo", "FILE_PROPS_DIRTY"), "1");
}

TEST_F(ClientDocumentsTest, AFileNameThatWouldAddCommandsRunsNeitherLine) {
    Execute("UPDATE ELEMENT SET FILE_NAME = 'x'';touch hacked' WHERE NAME = 'Document demo'");
    for (int i = 0; i < 2; ++i) {
        const ClientRun run = CallOn("Document demo", {"___EditDocument", "0"});
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "___EditDocument -> -1") << Describe(run);
        EXPECT_EQ(run.err.find("SHELLEXECUTE"), std::string::npos) << Describe(run);
    }
    EXPECT_FALSE(fs::exists(m_dir + "/documents/originals"));
    EXPECT_FALSE(fs::exists(m_dir + "/hacked"));
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(log.find("(03430)"), std::string::npos) << log;
    EXPECT_NE(log.find("(04714)#(DOCNAME0): its value holds a ';'"), std::string::npos) << log;
}

TEST_F(ClientDocumentsTest, ThePartStructureIsListedByTheTerminal) {
    const ClientRun run = CallOn("Part demo", {"___PrintStl", "__STRUSTL__ 0 report Parts"});
    std::vector<std::string> parts;
    for (const char* part :
         {"\tPart demo child 1\t", "\tPart demo child 1.1\t", "\tPart demo child 2\t"})
        parts.push_back(part);
    // The client's lines go to standard error, the call's result to standard output.
    const std::size_t record = run.err.find("[client] report record");
    const std::size_t list = run.err.find("[client] report list");
    ASSERT_NE(record, std::string::npos) << Describe(run);
    ASSERT_NE(list, std::string::npos) << Describe(run);
    EXPECT_NE(run.err.find("\tPart demo\t", record), std::string::npos) << Describe(run);
    std::size_t at = list;
    for (const std::string& part : parts) {
        const std::size_t found = run.err.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << Describe(run);
        at = found;
    }
    // The report that cannot be printed is told in words: the summed list prints through a fixed
    // record.
    EXPECT_NE(run.err.find("3 records\n[client] cannot print the report \"Parts\" (mode print, "
                           "type card, a fixed record)\n"),
              std::string::npos)
        << Describe(run);
    EXPECT_NE(run.out.find("___PrintStl -> -1"), std::string::npos) << Describe(run);

    const ClientRun left = AsDemo({"select", "VIEW_STL_TMP_PART"});
    EXPECT_NE(left.out.find("0 records"), std::string::npos) << Describe(left);
}

} // namespace
