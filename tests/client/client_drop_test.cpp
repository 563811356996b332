// The console client's "drop" command: its words, and the program run against a fresh database,
// dropping files, mail messages and a dragged selection on the demo folder ELEMENT, whose drag and
// drop functions show the handler's argument in the client's status line.
#include "client/client_options.h"
#include "client_program.h"

#include "platform/ado/connection.h"
#include "platform/com/com_bstr.h"
#include "platform/com/compound_file_image.h"
#include "support/temp_dir.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;

TEST(DropOptions, TheTargetTheSourceTheRecordAndTheKeys) {
    struct Case {
        std::vector<std::string> words;
        DropSource source;
        std::vector<std::string> files;
        long keys;
        const char* on;       // null: none
        const char* mailText; // null: none
        const char* dragged;
        const char* where; // null: none
    };
    const Case kCases[] = {
        {{"drop", "ELEMENT", "a.txt", "b c.txt"},
         DropSource::kFiles,
         {"a.txt", "b c.txt"},
         0,
         nullptr,
         nullptr,
         "",
         nullptr},
        {{"drop", "--keys", "ctrl+shift", "ELEMENT", "--on", "NAME='x'", "a"},
         DropSource::kFiles,
         {"a"},
         12,
         "NAME='x'",
         nullptr,
         "",
         nullptr},
        {{"drop", "ELEMENT", "--mail", "m1.msg", "--mail-text", "t.txt", "m2.msg", "--keys",
          "shift"},
         DropSource::kMail,
         {"m1.msg", "m2.msg"},
         4,
         nullptr,
         "t.txt",
         "",
         nullptr},
        {{"drop", "ELEMENT", "--selection", "DEMO_DOCUMENT", "--where", "QELKEY < 3", "--keys",
          "ctrl"},
         DropSource::kSelection,
         {},
         8,
         nullptr,
         nullptr,
         "DEMO_DOCUMENT",
         "QELKEY < 3"},
    };
    for (const Case& c : kCases) {
        const ParsedClientOptions parsed = ParseClientOptions(c.words);
        ASSERT_TRUE(parsed.options) << c.words.back() << ": " << parsed.error;
        const ClientOptions& o = *parsed.options;
        EXPECT_EQ(o.command, ClientCommand::kDrop);
        EXPECT_EQ(o.folder, "ELEMENT");
        EXPECT_EQ(o.dropSource, c.source);
        EXPECT_EQ(o.dropFiles, c.files);
        EXPECT_EQ(o.keyState, c.keys);
        EXPECT_EQ(o.dropOn.value_or("(none)"), c.on ? c.on : "(none)");
        EXPECT_EQ(o.mailText.value_or("(none)"), c.mailText ? c.mailText : "(none)");
        EXPECT_EQ(o.dragFolder, c.dragged);
        EXPECT_EQ(o.condition.value_or("(none)"), c.where ? c.where : "(none)");
    }

    struct Refusal {
        std::vector<std::string> words;
        const char* error;
    } const kRefusals[] = {
        {{"drop"}, "drop needs a folder"},
        {{"drop", "ELEMENT"}, "drop needs a source: files, --mail or --selection"},
        {{"drop", "ELEMENT", "--keys", "alt", "a"}, "--keys takes ctrl, shift or ctrl+shift"},
        {{"drop", "ELEMENT", "--mail"}, "drop --mail needs a message file"},
        {{"drop", "ELEMENT", "--mail-text", "t", "a"}, "--mail-text needs --mail"},
        {{"drop", "ELEMENT", "--where", "A=1", "a"}, "--where needs --selection"},
        {{"drop", "ELEMENT", "--selection", "F", "a"}, "--selection drags a selection"},
        {{"drop", "ELEMENT", "--folder", "F", "a"}, "--folder belongs to subst"},
        {{"select", "F", "--on", "A=1"}, "belong to drop"},
        {{"login", "--mail"}, "belong to drop"},
    };
    for (const Refusal& r : kRefusals) {
        const ParsedClientOptions parsed = ParseClientOptions(r.words);
        EXPECT_FALSE(parsed.options) << r.error;
        EXPECT_NE(parsed.error.find(r.error), std::string::npos) << parsed.error;
    }
}

class DropCommand : public clienttest::DemoDatabaseTest {
protected:
    void SetUp() override {
        DemoDatabaseTest::SetUp();
        _ConnectionPtr connection = tools::OpenServerConnection(m_made);
        for (const char* statement :
             {"INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE, FILE_TYPE, FILE_NAME) "
              "VALUES (1, 'Pump', 'DEMO.DRAWING', 'DEMODOC', 'pump')",
              "INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE) VALUES (2, 'Valve', "
              "'DEMO.DRAWING')",
              "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (1, 'DEMO.DRAWING', 'E1')"})
            connection->Execute(CComBSTR(std::string_view(statement)), nullptr, adCmdText);
        fs::create_directory("tmp");
    }
    // The demo user's run, with the temporary directory "tmp" of the working directory.
    ClientRun AsDemo(const std::vector<std::string>& args) {
        return DemoDatabaseTest::AsDemo(args, {{"TMPDIR", fs::absolute("tmp").string()}});
    }
    // The argument the drop handler showed in the status line; "" without one.
    static std::string HandlerArgument(const ClientRun& run) {
        const std::string all = run.out + run.err;
        const std::string start = "[client] status: ";
        const std::size_t at = all.find(start);
        if (at == std::string::npos)
            return "";
        const std::size_t end = all.find(" | ", at);
        return all.substr(at + start.size(), end - at - start.size());
    }
};

TEST_F(DropCommand, AFileDropShowsTheEffectAndTheHandlersArgument) {
    testsupport::WriteFile("drawing.txt", "a drawing");
    const ClientRun run = AsDemo({"drop", "ELEMENT", "drawing.txt"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "effect: 1\nDoDrop: 0x00000000\n") << Describe(run);
    EXPECT_EQ(HandlerArgument(run),
              "COPY FileName  \"" + fs::absolute("drawing.txt").string() + "\"")
        << Describe(run);

    // On a record the record's handler gets the drop.
    const ClientRun onRecord =
        AsDemo({"drop", "ELEMENT", "--on", "NAME='E1'", "--keys", "ctrl", "drawing.txt"});
    ASSERT_EQ(onRecord.status, 0) << Describe(onRecord);
    EXPECT_EQ(HandlerArgument(onRecord),
              "COPY FileName  \"" + fs::absolute("drawing.txt").string() + "\"")
        << Describe(onRecord);
}

// The terminal's UTF-8 names reach the module in its code page, once converted.
TEST_F(DropCommand, FileNamesBeyondAsciiReachTheHandlerAsWritten) {
    for (const char* name : {"Pr\xC3\xBC"
                             "fbericht.TXT",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e Datei.txt"}) {
        SCOPED_TRACE(name);
        testsupport::WriteFile(name, "report");
        const ClientRun run = AsDemo({"drop", "ELEMENT", name});
        ASSERT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(HandlerArgument(run), "COPY FileName  \"" + fs::absolute(name).string() + "\"")
            << Describe(run);
    }
}

// A file's name is data: the marks of the script language in it reach the handler's status line
// as named and run nothing; a name with a double quote comes as one word in single quotes.
TEST_F(DropCommand, AFileNameWithTheScriptsMarksIsShownAsNamed) {
    struct Case {
        const char* name;
        char quote; // around the name in the handler's argument
    } const kCases[] = {
        {"zeichnung $(USERID) #(Call ___ErrLog via-drop).txt", '"'},
        {"a @(\\n) b; c\\d.txt", '"'},
        {"say \"hi\" $(USERID) #(Call ___ErrLog via-drop).txt", '\''},
        {"it's @(x).txt", '"'},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(c.name, "drawing");
        const ClientRun run = AsDemo({"drop", "ELEMENT", c.name});
        ASSERT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(HandlerArgument(run), "COPY FileName  " + std::string(1, c.quote) +
                                            fs::absolute(c.name).string() + c.quote)
            << Describe(run);
    }
    EXPECT_EQ(testsupport::ReadFile(m_dir + "/errlog.err").find("via-drop"), std::string::npos);
}

TEST_F(DropCommand, AMailDropSavesTheMessageWithItsCompanion) {
    const std::vector<unsigned char> image = platform::com::MinimalCompoundFile(
        {0x00020D0B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}});
    testsupport::WriteFile("message.msg", std::string(image.begin(), image.end()));
    testsupport::WriteFile("table.txt", "From\tSubject\tReceived\t\r\nAnna\tOffer\t1.2.\t\r\n");
    const ClientRun run =
        AsDemo({"drop", "ELEMENT", "--mail", "--mail-text", "table.txt", "message.msg"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string argument = HandlerArgument(run);
    std::smatch found;
    ASSERT_TRUE(std::regex_match(argument, found,
                                 std::regex("COPY Outlook  \"(.*/tmp/msg[0-9A-F]{8}\\.msg)\"")))
        << Describe(run);
    const std::string saved = found[1];
    EXPECT_EQ(testsupport::ReadFile(saved), std::string(image.begin(), image.end()));
    EXPECT_EQ(testsupport::ReadFile(fs::path(saved).replace_extension(".env").string()),
              "MSG_From=Anna\r\nMSG_Subject=Offer\r\nMSG_Date=1.2.\r\nMSG_Note=\r\n");
}

TEST_F(DropCommand, ADraggedSelectionIsDroppedAsOwnData) {
    fs::create_directories("db/documents/originals");
    testsupport::WriteFile("db/documents/originals/pump.txt", "pump");
    const ClientRun run =
        AsDemo({"drop", "ELEMENT", "--selection", "DEMO_DOCUMENT", "--where", "QELKEY < 3"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "effects allowed: 5\nformat: VantrelSys.DEMO.DRAWING\n"
                       "format: Preferred DropEffect\nformat: CF_HDROP\nfile: " +
                           fs::absolute("db/documents/originals/pump.txt").string() +
                           "\neffect: 1\nDoDrop: 0x00000000\n")
        << Describe(run);
    EXPECT_EQ(HandlerArgument(run), "DEMO.DRAWING COPY DRAGSOURCE, records: 2") << Describe(run);
}

TEST_F(DropCommand, FailuresEndWithTheirStatus) {
    testsupport::WriteFile("drawing.txt", "a drawing");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    } const kCases[] = {
        {{"drop", "ELEMENT"}, 2, "drop needs a source"},
        {{"drop", "ELEMENT", "--keys", "alt", "drawing.txt"}, 2, "--keys takes"},
        {{"drop", "ELEMENT", "missing.txt"}, 2, "cannot read missing.txt"},
        {{"drop", "ELEMENT", "--mail", "--mail-text", "missing.txt", "drawing.txt"},
         2,
         "cannot read missing.txt"},
        {{"drop", "NO_SUCH_FOLDER", "drawing.txt"}, 7, "no folder NO_SUCH_FOLDER"},
        {{"drop", "ELEMENT", "--on", "NAME='none'", "drawing.txt"},
         7,
         "no record of ELEMENT meets the condition"},
        {{"drop", "ELEMENT", "--selection", "DEMO_DOCUMENT", "--where", "QELKEY > 5"},
         8,
         "cannot be dragged (0x80070057)"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.status, c.status) << Describe(run);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << Describe(run);
    }
    const ClientRun help = clienttest::RunClient({{"--help"}});
    EXPECT_NE(help.out.find("drop <folder> [--on C] [--keys K] <source>"), std::string::npos)
        << Describe(help);
}

TEST(DropDemonstration, DragsDrawingsAndDropsThemAFileAndAMailMessageOnElement) {
    const ClientRun run = clienttest::RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string section = clienttest::DemoSection(run.out, "Drag and drop");
    const std::string here = fs::current_path().string();
    for (const std::string& line : {
             std::string("PutSelectionInDataSource -> 0x00000000, effects 5\n"
                         "  format VantrelSys.DEMO.DRAWING\n  format Preferred DropEffect\n"
                         "  format CF_HDROP\n  file ") +
                 here + "/documents/originals/pump.txt\n  file " + here +
                 "/documents/originals/valve.txt\n",
             std::string("the drawings dropped on ELEMENT: GetDropEffect -> 1\n"
                         "[client] status: DEMO.DRAWING COPY DRAGSOURCE, records: 2 |"),
             "a file dropped on ELEMENT: GetDropEffect -> 1\n[client] status: COPY FileName  \"" +
                 here + "/demo-dragdrop/drawing.txt\" |",
             "[client] status: COPY Outlook  \"" + here + "/demo-dragdrop/messages/msg",
             std::string("  MSG_From=Anna\n  MSG_Subject=Pump offer\n  MSG_Date=01.02.2024\n"
                         "  MSG_Note=\n"),
         })
        EXPECT_NE(section.find(line), std::string::npos) << line << "\n" << section;
    EXPECT_NE(section.find("DoDrop -> 0x00000000"), std::string::npos) << section;
}

} // namespace
