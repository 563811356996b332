// "___EditDocument" and "___xEditDocument" on documents of both personalities with the scripted
// client: the document type's lines chosen by the document's existence (found, or by "-chk="),
// the command of the argument, a file found whatever the case of its name, the write right, the
// file check around the edit, the modes of "___xEditDocument" with its questions and file dialogs
// and the words of the chosen file, and the document paths and chosen files that are refused.
#include "document_funcs_support.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using doctest::DocumentFuncsOnDatabase;
using testsupport::Reply;
using Texts = std::vector<std::string>;

class EditDocument : public DocumentFuncsOnDatabase {
protected:
    // Each call gets a new context on the stored row, so a second edit sees what the first one
    // wrote to the database.
    int Edit(const char* function, int key, const char* argument) {
        const std::unique_ptr<VTL_DB_WD> context = On("DEMO_DOCUMENT", key);
        return Call(context.get(), function, argument);
    }
};

// Each test runs twice, with false for MSSql and true for Oracle, and has to give the same result
// on both.
INSTANTIATE_TEST_SUITE_P(Personalities, EditDocument, testing::Bool(), doctest::PersonalityName);

TEST_P(EditDocument, TheLineOfTheDocumentsState) {
    struct Case {
        const char* what;
        const char* type;
        bool file;
        const char* owner;
        const char* argument;
        int result;
        Texts ran;
    };
    // Without "-chk=" the file on disk decides between the OPEN and the NEW line; with it the
    // condition alone decides, so "1==1" opens a document that has no file. A condition that fails
    // or is empty counts as false. When the type has only one of the two lines, that one is used
    // for either state. Having no line at all is no error: the result is 0 and nothing runs, which
    // also holds for a number that no document file has.
    const Case kCases[] = {
        {"a missing document is made", "DOC", false, "'demo'", "0", 0, {"new"}},
        {"an existing document is opened", "DOC", true, "'demo'", "", 0, {"open"}},
        {"-chk= says it exists", "DOC", false, "'demo'", "0 -chk=1==1", 0, {"open"}},
        {"-chk= says it is missing", "DOC", true, "'demo'", "-chk=1==2", 0, {"new"}},
        {"a failing -chk= counts as missing", "DOC", true, "'demo'", "0 -chk=(((", 0, {"new"}},
        {"an empty -chk= counts as missing", "DOC", true, "'demo'", "-chk=", 0, {"new"}},
        {"only OPEN for a missing one", "OPENONLY", false, "'demo'", "0", 0, {"open"}},
        {"only NEW for an existing one", "NEWONLY", true, "'demo'", "0", 0, {"new"}},
        {"no lines", "NOKEYS", true, "'demo'", "0 -chk=1==1", 0, {}},
        {"the argument's command",
         "DOC",
         true,
         "'demo'",
         "0 Ran given $(USERID)",
         0,
         {"given demo"}},
        {"a number beyond int has no lines", "DOC", true, "'demo'", "99999999999", 0, {}},
        {"no write right", "DOC", true, "'other'", "0", -1, {}},
    };
    int key = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case has its own row and file name, e1, e2 and so on, so a file made by one case
        // cannot make the document of the next one exist.
        ++key;
        const std::string name = "e" + std::to_string(key);
        const std::string file = "docs/" + name + ".txt";
        if (c.file)
            testsupport::WriteFile(file, "12345678");
        // The foreign owner's row gets 1048577, which is 1048583 without the bits 2 and 4; this
        // combination is the one that must end in -1.
        Doc("DEMO_DOCUMENT", key, std::string("'") + c.type + "'", "'" + name + "'", c.owner,
            std::string(c.owner) == "'demo'" ? "1048583" : "1048577");
        // The list of calls grows over the whole session, so its length before the edit marks
        // where this case's calls begin.
        const size_t before = Ran().size();
        EXPECT_EQ(Edit("___EditDocument", key, c.argument), c.result);
        const Texts ran = Ran();
        EXPECT_EQ(Texts(ran.begin() + static_cast<long>(before), ran.end()), c.ran);
        // The file check ran: an existing file's size is in the record, also without the right.
        if (c.file) {
            // "-" stands for NULL, so any other text means that a size was stored.
            EXPECT_NE(Columns("DEMO_DOCUMENT", key, "FILE_SIZE"), "-");
        }
    }
}

TEST_P(EditDocument, AFileMadeByTheNewLineIsCheckedAfterIt) {
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'made'");
    // Neither column has a value yet, so what is found after the edit was written by it.
    EXPECT_EQ(Columns("DEMO_DOCUMENT", 1, "FILE_EXT, FILE_SIZE"), "-,-");
    EXPECT_EQ(Edit("___EditDocument", 1, "0"), 0);
    // The NEW line's wr wrote "made" and a line end of two characters, six bytes in all, which is
    // the FILE_SIZE expected below. The size can only be right if the check runs after the line.
    EXPECT_EQ(testsupport::ReadFile("docs/made.txt"), "made\r\n");
    EXPECT_EQ(Columns("DEMO_DOCUMENT", 1, "FILE_EXT, FILE_SIZE"), "txt,6");
    EXPECT_NE(Columns("DEMO_DOCUMENT", 1, "FILE_UTC"), "-");
    // The same call now finds the file that the first one made, so the OPEN line is chosen and
    // "open" follows "new".
    EXPECT_EQ(Edit("___EditDocument", 1, "0"), 0);
    EXPECT_EQ(Ran(), (Texts{"new", "open"}));
}

TEST_P(EditDocument, AFileWhoseNameDiffersInCaseIsOpened) {
    testsupport::WriteFile("docs/report.TXT", "report");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'Report'");
    // With this extension the row leads to "docs/Report.txt", while the disk has "report.TXT". The
    // edit has to find the file all the same and then store the extension as the disk spells it,
    // "TXT".
    Set("DEMO_DOCUMENT", 1, "FILE_EXT = 'txt'");
    EXPECT_EQ(Edit("___EditDocument", 1, "0"), 0);
    EXPECT_EQ(Ran(), (Texts{"open"}));
    EXPECT_EQ(testsupport::ReadFile("docs/report.TXT"), "report");
    // This check needs a file system that tells case apart; otherwise the name would find
    // "report.TXT".
    EXPECT_FALSE(fs::exists("docs/Report.txt")) << "no new file beside it";
    EXPECT_EQ(Columns("DEMO_DOCUMENT", 1, "FILE_EXT, FILE_SIZE"), "TXT,6");
}

TEST_P(EditDocument, ADocumentPathThatWouldAddCommandsRunsNoLine) {
    // Each name has a ';' or a bracket, which in a command line ends a command or an argument
    // instead of being part of a name.
    for (const char* name : {"a';b", "a;b", "x) Ran y", "a(b"}) {
        SCOPED_TRACE(name);
        Run("DELETE FROM DEMO_DOCUMENT");
        std::string literal;
        // Doubles each quote for the SQL literal, so that "a';b" is stored as written.
        for (const char* p = name; *p != '\0'; ++p)
            literal += *p == '\'' ? std::string("''") : std::string(1, *p);
        Doc("DEMO_DOCUMENT", 1, "'DOC'", "'" + literal + "'");
        // The log is emptied in each round, as the checks below expect exactly one line of each
        // number.
        std::remove("errlog.err");
        EXPECT_EQ(Edit("___EditDocument", 1, "0"), -1);
        // "Ran new" stands in the NEW line before the command that uses the document path, yet it
        // does not run either: the line is substituted as a whole and refused before its first
        // command.
        EXPECT_EQ(Ran(), Texts{});
        const auto lines = testsupport::LogMessages(3430);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("nothing runs"), std::string::npos) << lines[0];
        // The substitution names the call whose value the line could not carry, and why.
        const auto refused = testsupport::LogMessages(4714);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].find("the line is not run"), std::string::npos) << refused[0];
    }
    // A quote is data of the line: the name is one word of it.
    Run("DELETE FROM DEMO_DOCUMENT");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'it''s'");
    EXPECT_EQ(Edit("___EditDocument", 1, "0"), 0);
    // The refused rounds before used the same session but recorded nothing, so the list holds just
    // this one call.
    EXPECT_EQ(Ran(), Texts{"new"});
    // The argument's own command is the caller's: it runs.
    EXPECT_EQ(Edit("___EditDocument", 1, "0 Ran mine"), 0);
    EXPECT_EQ(Ran(), (Texts{"new", "mine"}));
}

TEST_P(EditDocument, AFileNameLeavingTheDocumentFolderRunsNoLine) {
    // Four ways for a name to be more than a file name: a path upwards, an absolute path, the
    // parent folder itself, and a backslash as separator. None of them has a quote, so they go
    // into the SQL literal without doubling.
    for (const char* name : {"../../../outside4", "/tmp/outside4", "..", "a\\b"}) {
        SCOPED_TRACE(name);
        Run("DELETE FROM DEMO_DOCUMENT");
        Doc("DEMO_DOCUMENT", 1, "'DOC'", std::string("'") + name + "'");
        std::remove("errlog.err");
        EXPECT_EQ(Edit("___EditDocument", 1, "0"), -1);
        EXPECT_EQ(Ran(), Texts{});
        const auto lines = testsupport::LogMessages(3430);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("FILE_NAME \"") + name + "\" is no plain file name"),
                  std::string::npos)
            << lines[0];
    }
    EXPECT_FALSE(fs::exists("../outside4.txt"));
}

TEST_P(EditDocument, XEditModesQuestionsAndDialogs) {
    // Document 1 has its file and document 2 has none; the cases pick the state they need by their
    // key.
    testsupport::WriteFile("docs/there.txt", "x");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'there'");
    Doc("DEMO_DOCUMENT", 2, "'DOC'", "'absent'");
    // 805 characters with the slash and the extension, which is beyond the limit of 768.
    const std::string longPath = "/" + std::string(800, 'p') + ".txt";
    struct Case {
        const char* what;
        int key;
        const char* argument;
        std::vector<std::pair<const char*, testsupport::ScriptedClient::Answer>> answers;
        int result;
        Texts ran;
        int questions;
        int dialogs;
    };
    // Three words are added to the end of the command line: directory, name and extension of the
    // chosen file, "! ! !" when none was chosen, and "" for an empty part so that the count stays
    // three. In the answers 0 is Yes and 1 is No. Mode 1 asks again after a cancelled dialog, and
    // No goes on without a file; in mode 2 a cancelled dialog or a No ends with -1, and the
    // question comes only if the document exists.
    const Case kCases[] = {
        {"mode 0, existing: no dialog", 1, "0;Sure?;;0;Ran cmd", {}, 0, {"cmd ! ! !"}, 0, 0},
        {"mode 0, existing, the type's line", 1, "0", {}, 0, {"open ! ! !"}, 0, 0},
        {"mode 0, existing, no command", 1, "0;q;;0 -chk=1==1;", {}, 0, {"open ! ! !"}, 0, 0},
        {"mode 1: Yes, a cancelled dialog, then No",
         1,
         "1;Choose?;/start/*.*;0;Ran cmd",
         {{"AskQuestion", Reply(S_OK, 0)},
          {"FileDialog", Reply(S_OK)},
          {"AskQuestion", Reply(S_OK, 1)}},
         0,
         {"cmd ! ! !"},
         2,
         1},
        {"mode 1: a chosen file",
         1,
         "1;Choose?;;0;Ran cmd",
         {{"AskQuestion", Reply(S_OK, 0)},
          {"FileDialog", Reply(S_OK, std::nullopt, std::string(" /d/dir.x/plan.v2.dwg "))}},
         0,
         {"cmd /d/dir.x/ plan.v2 dwg"},
         1,
         1},
        {"mode 1: a file without a dot",
         2,
         "1;Choose?;;0;Ran cmd",
         {{"AskQuestion", Reply(S_OK, 0)},
          {"FileDialog", Reply(S_OK, std::nullopt, std::string("README"))}},
         0,
         {"cmd \"\" README \"\""},
         1,
         1},
        {"mode 1: no answer", 2, "1;Choose?;;0;Ran cmd", {}, -1, {}, 1, 0},
        {"mode 2, missing: no question, one dialog",
         2,
         "2;Choose?;;0;Ran cmd",
         {{"FileDialog", Reply(S_OK)}},
         -1,
         {},
         0,
         1},
        {"mode 2: a path over 768 characters",
         2,
         "2;Choose?;;0;Ran cmd",
         {{"FileDialog", Reply(S_OK, std::nullopt, longPath)}},
         -1,
         {},
         0,
         1},
        {"mode 2, existing: No",
         1,
         "2;Replace?;;0;Ran cmd",
         {{"AskQuestion", Reply(S_OK, 1)}},
         -1,
         {},
         1,
         0},
        {"mode 2, existing: Yes and a file",
         1,
         "2;Replace?;;0;Ran cmd",
         {{"AskQuestion", Reply(S_OK, 0)},
          {"FileDialog", Reply(S_OK, std::nullopt, std::string("/e/f.g"))}},
         0,
         {"cmd /e/ f g"},
         1,
         1},
        {"a chosen file with a quote",
         2,
         "2;;;0;Ran cmd",
         {{"FileDialog", Reply(S_OK, std::nullopt, std::string("/x/a'b.txt"))}},
         0,
         {"cmd /x/ \"a'b\" txt"},
         0,
         1},
        {"a chosen file with a ';'",
         2,
         "2;;;0;Ran cmd",
         {{"FileDialog", Reply(S_OK, std::nullopt, std::string("/x;y/a.txt"))}},
         -1,
         {},
         0,
         1},
        {"an empty argument: mode 1, No",
         2,
         "",
         {{"AskQuestion", Reply(S_OK, 1)}},
         0,
         {"new"},
         1,
         0},
        {"mode 3", 1, "3;q", {}, -1, {}, 0, 0},
        {"mode x counts as 0", 1, "x;q;;0;Ran cmd", {}, 0, {"cmd ! ! !"}, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The counts of questions and dialogs below are for one case, so the calls of the case
        // before are cleared.
        m_client->ClearCalls();
        for (const auto& [method, answer] : c.answers)
            m_client->Script(method, answer);
        const size_t before = Ran().size();
        EXPECT_EQ(Edit("___xEditDocument", c.key, c.argument), c.result);
        const Texts ran = Ran();
        EXPECT_EQ(Texts(ran.begin() + static_cast<long>(before), ran.end()), c.ran);
        EXPECT_EQ(m_client->CallsOf("AskQuestion").size(), static_cast<size_t>(c.questions));
        EXPECT_EQ(m_client->CallsOf("FileDialog").size(), static_cast<size_t>(c.dialogs));
    }
}

// The chosen file's words are data: the command reads each as one word which, substituted, is
// the word as chosen, and nothing in them runs.
TEST_P(EditDocument, XEditHandsTheChosenFileOverAsData) {
    // The document has no file, so mode 2 goes straight to the file dialog and no answer to a
    // question has to be scripted.
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'absent'");
    // The expected words are the plain parts of the path. The first path splits at its last '/'
    // and last dot, so the extension is "d@(x)g" and the call with its blanks is all in the name.
    struct Case {
        const char* path;
        Texts words; // directory, name, extension
    } const kCases[] = {
        {"/m $(USERID)/inj #(Call ___ErrLog injected).d@(x)g",
         {"/m $(USERID)/", "inj #(Call ___ErrLog injected)", "d@(x)g"}},
        {"/a\\b/say 'hi' #($).txt", {"/a\\b/", "say 'hi' #($)", "txt"}},
    };
    std::remove("errlog.err");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        m_client->Script("FileDialog", Reply(S_OK, std::nullopt, std::string(c.path)));
        const size_t before = Ran().size();
        EXPECT_EQ(Edit("___xEditDocument", 1, "2;;;0;Ran cmd"), 0);
        const Texts ran = Ran();
        ASSERT_EQ(ran.size(), before + 1);
        // A copy, because getnextarg needs changeable text and the recorded line is still used in
        // the message below.
        std::string line = ran.back();
        char* cursor = line.data();
        // "cmd" is the command's own first word. It is taken off here so that the loop collects
        // only the words that were added.
        ASSERT_STREQ(getnextarg(&cursor), "cmd");
        Texts words;
        while (const char* word = getnextarg(&cursor)) {
            // Each word is substituted by itself and without a record, as "Ran" records its
            // argument with the escapes still in it. Only after this step may it equal the chosen
            // text.
            char* substituted =
                heap_text_failure_as_none(m_session->SubstituteFunctions(nullptr, word));
            words.emplace_back(substituted != nullptr ? substituted : "(none)");
            mem_free(substituted);
        }
        // Compares the number of words too, so a blank inside a part that split it in two would be
        // noticed.
        EXPECT_EQ(words, c.words) << ran.back();
    }
    const std::string log = fs::exists("errlog.err") ? testsupport::ReadFile("errlog.err") : "";
    EXPECT_EQ(log.find("injected"), std::string::npos) << log;
}

TEST_P(EditDocument, XEditAsksWithYesAndNoAndTracesItsSteps) {
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'absent'");
    m_session->GetEnvironment().put("WS=/work");
    m_session->GetEnvironment().exec("_QEL_TEST_=45");
    std::remove("errlog.err");
    // The answer 1 is No, so mode 1 goes on without a dialog and runs the command.
    m_client->Script("AskQuestion", Reply(S_OK, 1));
    EXPECT_EQ(Edit("___xEditDocument", 1, "1;Open $(WS)?;;0;Ran cmd"), 0);
    const auto asked = m_client->CallsOf("AskQuestion");
    ASSERT_EQ(asked.size(), 1u);
    // The question reaches the client with its variable already replaced: "Open $(WS)?" arrives as
    // "Open /work?" because WS was set above. The session's product text is the argument after it.
    EXPECT_EQ(asked[0].args[2], "");
    EXPECT_EQ(asked[0].args[3], "Open /work?");
    EXPECT_EQ(asked[0].args[4], m_session->GetProductInfo(0));
    const auto steps = testsupport::LogMessages(3430);
    EXPECT_GE(steps.size(), 5u);
    EXPECT_NE(steps.front().find(" - 1"), std::string::npos) << steps.front();

    // The log is emptied between the two calls, so its last line can only come from the second,
    // where the invalid mode 3 is refused before anything is asked.
    std::remove("errlog.err");
    EXPECT_EQ(Edit("___xEditDocument", 1, "3"), -1);
    const auto lines = testsupport::LogMessages(3430);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("___xEditDocument: 1. Arg invalid 3"), std::string::npos)
        << lines.back();
}

} // namespace
