// "___DeleteRecord" with the scripted client on documents of the demo table, on both
// personalities: the question and its answers, the option and command argument, a delete that
// fails, and the document files over a temporary vault: a lone document's files go with the files
// beside them, a name that another document shares keeps that document's file, a linked file goes
// alone, record data that would reach out of the vault removes nothing, and a name with wildcard
// characters is no pattern.
#include "lock_funcs_support.h"

#include "functions/builtins/delete_record_args.h"
#include "script/qelenv.h"
#include "support/fault_remove.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using locktest::kUnlocked;

TEST(DeleteRecordArgs, OptionAndCommand) {
    const struct {
        const char* argument;
        int options;
        const char* command;
        const char* firstPart;
    } kCases[] = {
        {nullptr, 0, "", ""},
        {"", 0, "", ""},
        {"17", 1, "", ""},
        {"2;", 2, "", ""},
        {"2;;x", 2, ";x", ""},
        {";x", 0, "x", "x"},
        {"x", 0, "x", "x"},
        {"  6 ; a(b); c", 6, " a(b); c", " a(b)"},
        {"123456789012345678901234567890", 2, "", ""},
        {"99999999999999999999999999999999999999;y", 15, "y", "y"},
    };
    for (const auto& c : kCases) {
        const builtins::DeleteRecordArgs args = builtins::ParseDeleteRecordArgs(c.argument);
        EXPECT_EQ(args.options, c.options) << (c.argument ? c.argument : "null");
        EXPECT_EQ(args.command, c.command) << (c.argument ? c.argument : "null");
        EXPECT_EQ(builtins::FirstCommandPart(args.command), c.firstPart)
            << (c.argument ? c.argument : "null");
    }
}

class DeleteRecord : public locktest::LockFuncsOnDatabase {
protected:
    void SetUp() override {
        LockFuncsOnDatabase::SetUp();
        Run("CREATE TABLE DELETED_CHECK (N int)");
        m_session = SessionAs("demo", "GL");
        ASSERT_NE(m_session.p, nullptr);
        // Document types of the vault: pumps, drawings and their published copies, and linked
        // files that go with their record.
        const testsupport::DocumentTypeList types = {
            {"DRW", {{"Path0", "vault\\pumps"}, {"Ext0", "drw"}}},
            {"DWG", {{"Path0", "vault\\drawings"}, {"Ext0", "dwg"}}},
            {"DWF", {{"Path0", "vault\\drawings"}, {"Ext0", "dwf"}}},
            {"LINKED", {{"LINKFLD", "TITLE"}, {"DeleteLinkedFile0WithElement", "TRUE"}}},
            {"LINKED_LONG", {{"LINKFLD", "TITLE"}, {"DeleteLinkedFile0WithElement", "4294967297"}}},
        };
        ASSERT_TRUE(testsupport::SetDocumentTypes(*m_session, "Vault", types));
        for (const char* folder : {"vault/pumps", "vault/drawings", "outside"})
            fs::create_directories(folder);
        std::remove("errlog.err");
    }
    void TearDown() override {
        m_session.Release();
        LockFuncsOnDatabase::TearDown();
    }

    // A document of D.DOC the user may delete (owner "demo"), or may not (any other owner).
    void Doc(int key, const std::string& owner, const std::string& type, const std::string& name,
             const std::string& title = "NULL") {
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE, OWNER, RIGHTS, FILE_TYPE, "
            "FILE_NAME) VALUES (" +
            std::to_string(key) + ", " + title + ", 'D.DOC', '" + owner + "', " +
            std::to_string(kUnlocked) + ", " + type + ", " + name + ")");
    }
    int Delete(int key, const char* argument) {
        const std::unique_ptr<VTL_DB_WD> context = Context(*m_session, key);
        return m_session->CallInternalFunction(context.get(), "___DeleteRecord", argument, nullptr);
    }
    bool Stored(int key) {
        return testsupport::QueryRows(Admin(),
                                      "SELECT COUNT(*) FROM DEMO_DOCUMENT WHERE QELKEY = " +
                                          std::to_string(key)) == "1";
    }
    static void Files(const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            testsupport::WriteFile(path, path);
    }
    // The paths of the list that exist, joined by blanks.
    static std::string Existing(const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& path : paths)
            if (fs::exists(path))
                text += (text.empty() ? "" : " ") + path;
        return text;
    }

    CComPtr<CVANTRELUser> m_session;
};

INSTANTIATE_TEST_SUITE_P(Personalities, DeleteRecord, testing::Bool(), locktest::PersonalityName);

TEST_P(DeleteRecord, TheQuestionTheOptionAndTheCommand) {
    const std::vector<std::string> files = {"vault/pumps/pump.drw", "vault/pumps/pump.bak"};
    const struct {
        const char* what;
        const char* owner;
        const char* argument;
        std::optional<LONG> answer; // the button of the question; none: nothing asked
        int result;
        bool deleted;
    } kCases[] = {
        {"No", "demo", nullptr, 7, 3, false},
        {"Cancel", "demo", "", 2, 4, false},
        {"Yes", "demo", nullptr, 6, 0, true},
        {"option 17 asks", "demo", "17", 6, 0, true},
        {"option 2 asks nothing", "demo", "2", std::nullopt, 0, true},
        {"option 18 asks nothing", "demo", "18;", std::nullopt, 0, true},
        {"thirty digits", "demo", "123456789012345678901234567890", std::nullopt, 0, true},
        {"a command alone asks", "demo", ";___Return_0", 7, 3, false},
        {"a record the user may not delete", "other", "2", std::nullopt, 7, false},
    };
    int key = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Doc(++key, c.owner, "'DRW'", "'pump'");
        Files(files);
        m_client->ClearCalls();
        if (c.answer)
            m_client->ScriptNumber("MessageBox", *c.answer);
        std::remove("errlog.err");
        EXPECT_EQ(Delete(key, c.argument), c.result);
        EXPECT_EQ(Stored(key), !c.deleted);
        EXPECT_EQ(Existing(files), c.deleted ? "" : "vault/pumps/pump.drw vault/pumps/pump.bak");
        const auto asked = m_client->CallsOf("MessageBox");
        ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(asked[0].args[0], m_session->GetUtexText("QELS253"));
            EXPECT_EQ(asked[0].args[1], m_session->GetProductInfo(0));
            EXPECT_EQ(asked[0].args[2], "8483") << "Yes, No, Cancel; No the default";
        }
        EXPECT_EQ(testsupport::LogMessages(3262).size(), c.result == 7 ? 1u : 0u);
        Run("DELETE FROM DEMO_DOCUMENT");
    }
}

TEST_P(DeleteRecord, TheCommandsFirstPartRunsAfterTheDelete) {
    Doc(7, "demo", "'DRW'", "'pump'");
    EXPECT_EQ(Delete(7, "2;___YRQCmd(INSERT INTO DELETED_CHECK (N) SELECT COUNT(*) FROM "
                        "DEMO_DOCUMENT WHERE QELKEY = #(QELKEY:t)); ___ErrLog(second part)"),
              0);
    EXPECT_FALSE(Stored(7));
    EXPECT_EQ(testsupport::QueryRows(Admin(), "SELECT N FROM DELETED_CHECK"), "0");
    EXPECT_TRUE(testsupport::LogMessages(99999).empty());
}

TEST_P(DeleteRecord, TheDocumentFilesOfTheVault) {
    struct Record {
        int key;
        const char* owner;
        const char* type;
        const char* name;
        const char* title;
    };
    const struct {
        const char* what;
        std::vector<Record> records; // the first one is deleted
        std::vector<std::string> files;
        const char* left; // the files that stay
        int code;         // the code of a line naming what stayed or could not go, or 0
        const char* logged;
    } kCases[] = {
        {"a lone document goes with the file beside it",
         {{1, "demo", "'DRW'", "'pump'", "NULL"}},
         {"vault/pumps/pump.drw", "vault/pumps/pump.bak"},
         "",
         0,
         nullptr},
        {"a file named in another case goes",
         {{8, "demo", "'DRW'", "'Valve'", "NULL"}},
         {"vault/pumps/valve.DRW", "vault/pumps/valve.bak"},
         "",
         0,
         nullptr},
        {"a name shared by another document keeps its file",
         {{2, "demo", "'DWG'", "'drawing'", "NULL"}, {3, "other", "'DWF'", "'Drawing '", "NULL"}},
         {"vault/drawings/drawing.dwg", "vault/drawings/drawing.dwf", "vault/drawings/drawing.bak"},
         "vault/drawings/drawing.dwf vault/drawings/drawing.bak",
         0,
         nullptr},
        {"a document another record names with the same type stays, and the delete says so",
         {{11, "demo", "'DRW'", "'shaft'", "NULL"}, {12, "other", "'DRW'", "' SHAFT'", "NULL"}},
         {"vault/pumps/shaft.drw", "vault/pumps/shaft.bak"},
         "vault/pumps/shaft.drw vault/pumps/shaft.bak",
         3263,
         "shaft.drw\" left in place: another record names it"},
        {"a linked file goes alone",
         {{4, "demo", "'LINKED'", "'linked'", "'outside/linked.dwg'"}},
         {"outside/linked.dwg", "outside/linked.bak"},
         "outside/linked.bak",
         0,
         nullptr},
        {"a number beyond the int range keeps the linked file, whatever its low bits",
         {{9, "demo", "'LINKED_LONG'", "'long'", "'outside/long.dwg'"}},
         {"outside/long.dwg"},
         "outside/long.dwg",
         0,
         nullptr},
        {"a file name that leaves the vault",
         {{5, "demo", "'DRW'", "'../../outside/x'", "NULL"}},
         {"outside/x.drw", "outside/x.bak"},
         "outside/x.drw outside/x.bak",
         3263,
         "outside/x.drw\" left in place"},
        {"a name with a further extension is another document's, a twin in another case too",
         {{10, "demo", "'DRW'", "'a'", "NULL"}},
         {"vault/pumps/a.drw", "vault/pumps/a.bak", "vault/pumps/a.b.drw", "vault/pumps/A.drw"},
         "vault/pumps/a.b.drw vault/pumps/A.drw",
         0,
         nullptr},
        {"no file name",
         {{6, "demo", "'DRW'", "NULL", "NULL"}},
         {"vault/pumps/.drw", "vault/pumps/pump.drw"},
         "vault/pumps/.drw vault/pumps/pump.drw",
         0,
         nullptr},
        {"no file type",
         {{7, "demo", "NULL", "'pump'", "NULL"}},
         {"vault/pumps/pump.drw"},
         "vault/pumps/pump.drw",
         0,
         nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const Record& r : c.records)
            Doc(r.key, r.owner, r.type, r.name, r.title);
        Files(c.files);
        std::remove("errlog.err");
        EXPECT_EQ(Delete(c.records.front().key, "2"), 0);
        EXPECT_FALSE(Stored(c.records.front().key));
        EXPECT_EQ(Existing(c.files), c.left);
        if (c.code != 0) {
            const std::vector<std::string> lines = testsupport::LogMessages(c.code);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        }
        for (const std::string& file : c.files)
            fs::remove(file);
        Run("DELETE FROM DEMO_DOCUMENT");
    }
}

// The working folder for a test's lifetime, restored at its end.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& path) : m_before(fs::current_path()) {
        fs::current_path(path);
    }
    ~WorkingFolder() { fs::current_path(m_before); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path m_before;
};

// The document's name is a name, never a pattern: only its own files and those that share its
// base name exactly go. Sentinels beside the document's folder and outside the vault stay.
TEST_P(DeleteRecord, TheDocumentsNameIsNoPattern) {
    // A document type without a folder finds a name through ".." beside the working folder: the
    // test works one folder below a temporary folder of its own, so that nothing of the machine's
    // temporary folder answers such a name.
    const testsupport::TempDir own;
    fs::create_directory(own.path() / "work");
    const WorkingFolder work(own.path() / "work");
    for (const char* folder : {"vault/pumps", "vault/drawings", "outside"})
        fs::create_directories(folder);
    const std::vector<std::string> sentinels = {"vault/drawings/keep.drw", "outside/keep.txt"};
    const struct {
        const char* name; // FILE_NAME as stored (code page 1252)
        std::vector<std::string> files;
        const char* left;
        int code; // the code of the line naming what stayed, or 0
    } kCases[] = {
        {"'x*'",
         {"vault/pumps/x*.drw", "vault/pumps/x*.bak", "vault/pumps/xyz.drw", "vault/pumps/xa.bak"},
         "vault/pumps/xyz.drw vault/pumps/xa.bak",
         0},
        {"'*'",
         {"vault/pumps/*.drw", "vault/pumps/pump.drw", "vault/pumps/pump.bak"},
         "vault/pumps/pump.drw vault/pumps/pump.bak",
         0},
        // "Ωmega" as the database holds it: no file can have that name.
        {"'?mega'",
         {"vault/pumps/Amega.drw", "vault/pumps/\xCE\xA9mega.drw"},
         "vault/pumps/Amega.drw vault/pumps/\xCE\xA9mega.drw",
         0},
        {"'Pump'",
         {"vault/pumps/Pump.drw", "vault/pumps/Pump.bak", "vault/pumps/pump.drw",
          "vault/pumps/pump.bak"},
         "vault/pumps/pump.drw vault/pumps/pump.bak",
         0},
        {"'..\\x'", {"vault/x.drw", "vault/x.bak"}, "vault/x.drw vault/x.bak", 3263},
        {"'Neuer Ordner/Pr\xFC"
         "fung'",
         {"vault/pumps/Neuer Ordner/Pr\xC3\xBC"
          "fung.drw"},
         "vault/pumps/Neuer Ordner/Pr\xC3\xBC"
         "fung.drw",
         3263},
    };
    int key = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Doc(++key, "demo", "'DRW'", c.name);
        for (const std::string& file : c.files)
            fs::create_directories(fs::path(file).parent_path());
        Files(c.files);
        Files(sentinels);
        std::remove("errlog.err");
        EXPECT_EQ(Delete(key, "2"), 0);
        EXPECT_FALSE(Stored(key));
        EXPECT_EQ(Existing(c.files), c.left);
        EXPECT_EQ(Existing(sentinels), "vault/drawings/keep.drw outside/keep.txt");
        if (c.code != 0) {
            EXPECT_EQ(testsupport::LogMessages(c.code).size(), 1u);
        }
        for (const std::string& file : c.files)
            fs::remove(file);
        Run("DELETE FROM DEMO_DOCUMENT");
    }
}

// Each file of the document is found from its own name as the record writes it: the file of
// that name, else its one twin in another case. A document name that several files answer, none
// exactly, leaves them with its reason and answers 8; the files beside it that can be told go.
// The sentinels stay.
TEST_P(DeleteRecord, EachFileIsFoundFromItsNameAsWritten) {
    const std::vector<std::string> sentinels = {"vault/pumps/keep.drw", "outside/keep.txt"};
    const struct {
        const char* what;
        std::vector<std::string> files;
        int result;
        const char* left;
    } kCases[] = {
        {"one twin in another case, and an exact name beside its twin",
         {"vault/pumps/deletedemo.DRW", "vault/pumps/DeleteDemo.bak", "vault/pumps/deletedemo.BAK"},
         0,
         "vault/pumps/deletedemo.BAK"},
        {"two twins and no exact name",
         {"vault/pumps/deletedemo.drw", "vault/pumps/DELETEDEMO.drw", "vault/pumps/deletedemo.bak"},
         8,
         "vault/pumps/deletedemo.drw vault/pumps/DELETEDEMO.drw"},
    };
    int key = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Doc(++key, "demo", "'DRW'", "'DeleteDemo'");
        Files(c.files);
        Files(sentinels);
        std::remove("errlog.err");
        EXPECT_EQ(Delete(key, "2"), c.result);
        EXPECT_FALSE(Stored(key));
        EXPECT_EQ(Existing(c.files), c.left);
        EXPECT_EQ(Existing(sentinels), "vault/pumps/keep.drw outside/keep.txt");
        const std::vector<std::string> lines = testsupport::LogMessages(3263);
        if (c.result == 0) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("\"vault\\pumps\\DeleteDemo.drw\" left in place: several "
                                    "files answer its name (Name not unique on network)"),
                      std::string::npos)
                << lines[0];
        }
        for (const std::string& file : c.files)
            fs::remove(file);
        Run("DELETE FROM DEMO_DOCUMENT");
    }
}

TEST_P(DeleteRecord, AFileThatCannotBeRemovedIsLoggedAndAnswered) {
    m_session->GetEnvironment().exec("_QEL_TEST_=2");
    // At its removal the document file becomes a directory with content, which cannot be
    // removed as a file, whoever asks: the record goes, the file stays, and the call says so.
    const struct {
        const char* what;
        bool shared; // another document of the name, of another type: the collected file alone
        int code;    // the code of the line naming the file that stays
        const char* logged;
    } kCases[] = {
        {"the collected file alone", true, 3261,
         "___DeleteRecord: remove(\"vault\\pumps\\pump.drw\")"},
        {"the files of the document's name", false, 8910, "f_xdele() remove(\""},
    };
    const std::string document = "vault/pumps/pump.drw";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Run("DELETE FROM DEMO_DOCUMENT");
        fs::remove_all("vault/pumps");
        fs::create_directories("vault/pumps");
        std::remove("errlog.err");
        Doc(1, "demo", "'DRW'", "'pump'");
        if (c.shared)
            Doc(2, "other", "'DWG'", "'pump'");
        Files({document, "vault/pumps/pump.bak"});
        testsupport::FaultRemove removals;
        removals.CallBeforeOf(document, 1, [&document] {
            fs::remove(document);
            fs::create_directories(document + "/inside");
        });
        EXPECT_EQ(Delete(1, "2"), 8);
        EXPECT_FALSE(Stored(1));
        EXPECT_TRUE(fs::exists(document + "/inside"));
        EXPECT_EQ(fs::exists("vault/pumps/pump.bak"), c.shared) << "the file beside it";
        const std::vector<std::string> failed = testsupport::LogMessages(c.code);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_NE(failed[0].find(c.logged), std::string::npos) << failed[0];
        EXPECT_NE(failed[0].find("pump.drw"), std::string::npos) << failed[0];
        const std::vector<std::string> listed = testsupport::LogMessages(3260);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_NE(listed[0].find("___DeleteRecord, Info: \"vault\\pumps\\pump.drw\"  deleted"),
                  std::string::npos)
            << listed[0];
    }
}

} // namespace
