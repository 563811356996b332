// "___CheckExtensionFlags" on documents of both personalities: the extension, time and size fields
// following the files (both forms of FILE_UTC), "noupdate" and the words that resemble it,
// files found whatever the case of their names, missing files, directories and vanishing files,
// linked files, document numbers by the "Path" keys, records of other sites, the server
// notification of files on a network share (and the names it keeps as they stand), the own site
// link's file information, and the installation's switch. Also "___SetFilePropsDirty" and
// "___SetNewerVersionExists".
#include "document_funcs_support.h"

#include "base/heap_text.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "functions/builtins/check_extension_flags_func.h"
#include "platform/os/mount_table.h"
#include "script/expr_compiler.h"
#include "script/expr_symbols.h"
#include "support/log_lines.h"
#include "support/refusing_trigger.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utime.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using doctest::DocumentFuncsOnDatabase;

// 2023-11-14 22:13:20 UTC.
constexpr long long kTime = 1700000000;

// A file of that content, modified at kTime.
void File(const std::string& path, const std::string& content = "hello") {
    // Callers may name a path in folders that don't exist yet.
    fs::create_directories(fs::path(path).parent_path());
    testsupport::WriteFile(path, content);
    // Has to follow the writing, which itself sets the modification time to now.
    const utimbuf times = {static_cast<time_t>(kTime), static_cast<time_t>(kTime)};
    utime(path.c_str(), &times);
}

// Runs the check on one record and reads the three file fields back from the database. Without
// "noupdate" the result counts the fields that were corrected, -1 being a failure; with it the
// fields stay as they are and the result is 1 or 0. Each test runs once per personality.
class CheckExtensionFlags : public DocumentFuncsOnDatabase {
protected:
    // A new context is made for every check, so nothing held in an earlier one carries over. A
    // call without context has to go through CallInternalFunction directly.
    int Check(const std::string& table, int key, const char* argument = nullptr) {
        const std::unique_ptr<VTL_DB_WD> context = On(table, key);
        return Call(context.get(), "___CheckExtensionFlags", argument);
    }
    // Gives extension, time and size in this order, separated by commas, with "-" for an empty
    // column; "-,-,-" is a record without file information.
    std::string Fields(const std::string& table, int key) {
        return Columns(table, key, "FILE_EXT, FILE_UTC, FILE_SIZE");
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, CheckExtensionFlags, testing::Bool(),
                         doctest::PersonalityName);

TEST_P(CheckExtensionFlags, TheFieldsFollowTheFiles) {
    // Its time and size columns are text, so they can hold 'abc' and 'many', values that a number
    // can't be read from.
    Run("CREATE TABLE TEXT_DOC (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "VARCHAR(40), OWNER VARCHAR(30), RIGHTS INT, FILE_TYPE VARCHAR(40), FILE_NAME "
        "VARCHAR(80), FILE_EXT VARCHAR(20), FILE_UTC VARCHAR(20), FILE_SIZE VARCHAR(20))");
    const std::string t = std::to_string(kTime);
    struct Case {
        const char* what;
        const char* table;
        const char* type;
        const char* file;  // written before the check, null: none
        // SQL assignments as they stand after SET; columns not named here stay empty and count as
        // out of step once a file is found.
        const char* given; // assignments before the check, null: none
        const char* argument;
        // For example "another size" changes 6 to 5 and nothing else, hence 1, while "a new file"
        // fills all three fields, hence 3. "A directory is no file" clears the extension and the
        // size; the time was empty already, hence 2.
        int result;
        std::string fields;
    };
    // In the date form only the day is compared: '2023-11-14 05:00:00' is kept for a file of
    // 22:13:20 on that day, and the 1 comes from the empty size alone. Any word beginning with
    // "noupdate" counts, in any case, but "noupd" is too short. The extension is stored as the
    // file on disk spells it, so K.Txt turns 'txt' into "Txt". For the "Path" keys, document 5
    // before the gap is found and document 7 after it is not.
    const Case kCases[] = {
        {"a new file", "DEMO_DOCUMENT", "DOC", "docs/k.txt", nullptr, nullptr, 3,
         "txt," + t + ",5"},
        {"fields in step", "DEMO_DOCUMENT", "DOC", "docs/k.txt",
         "FILE_EXT = 'txt', FILE_UTC = 1700000000, FILE_SIZE = 5", nullptr, 0, "txt," + t + ",5"},
        {"another size", "DEMO_DOCUMENT", "DOC", "docs/k.txt",
         "FILE_EXT = 'txt', FILE_UTC = 1700000000, FILE_SIZE = 6", nullptr, 1, "txt," + t + ",5"},
        {"the date form", "ELEMENT", "DOC", "docs/k.txt", nullptr, nullptr, 3, "txt,2023-11-14,5"},
        {"the date form compares the day", "ELEMENT", "DOC", "docs/k.txt",
         "FILE_EXT = 'txt', FILE_UTC = '2023-11-14 05:00:00'", nullptr, 1,
         "txt,2023-11-14 05:00:00,5"},
        {"the date form, another day", "ELEMENT", "DOC", "docs/k.txt",
         "FILE_EXT = 'txt', FILE_UTC = '2023-11-13 00:00:00', FILE_SIZE = 5", nullptr, 1,
         "txt,2023-11-14,5"},
        {"noupdate", "DEMO_DOCUMENT", "DOC", "docs/k.txt", nullptr, "noupdate", 1, "-,-,-"},
        {"NOUPDATEX counts as noupdate", "ELEMENT", "DOC", "docs/k.txt", nullptr, "NOUPDATEX", 1,
         "-,-,-"},
        {"noupd is no option", "DEMO_DOCUMENT", "DOC", "docs/k.txt", nullptr, "noupd noacm", 3,
         "txt," + t + ",5"},
        {"a missing file", "DEMO_DOCUMENT", "DOC", nullptr,
         "FILE_EXT = 'txt', FILE_UTC = 5, FILE_SIZE = 7", nullptr, 3, "-,-,-"},
        {"a missing file, noupdate", "DEMO_DOCUMENT", "DOC", nullptr, nullptr, "noupdate", 1,
         "-,-,-"},
        {"a missing file without extension field", "DEMO_DOCUMENT", "NOKEYS", nullptr, nullptr,
         "noupdate", 0, "-,-,-"},
        {"a directory is no file", "DEMO_DOCUMENT", "DOC", "docs/k.txt/inside",
         "FILE_EXT = 'txt', FILE_SIZE = 4096", nullptr, 2, "-,-,-"},
        {"text in the time and size fields", "TEXT_DOC", "DOC", "docs/k.txt",
         "FILE_EXT = 'txt', FILE_UTC = 'abc', FILE_SIZE = 'many'", nullptr, 2, "txt," + t + ",5"},
        {"the linked file's extension, case counts", "DEMO_DOCUMENT", "LINKED", "links/Pump.txt",
         "TITLE = 'links/Pump.txt', FILE_EXT = 'TXT'", nullptr, 3, "txt," + t + ",5"},
        {"the extension field in upper case finds the file", "DEMO_DOCUMENT", "DOC", "docs/k.txt",
         "FILE_EXT = 'TXT'", "noacm", 3, "txt," + t + ",5"},
        {"the name on disk in another case", "ELEMENT", "DOC", "docs/K.Txt",
         "FILE_EXT = 'txt', FILE_SIZE = 5", nullptr, 2, "Txt,2023-11-14,5"},
        {"a linked file named in another case", "DEMO_DOCUMENT", "LINKED", "links/Pump.txt",
         "TITLE = 'LINKS/pump.TXT', FILE_EXT = 'txt'", nullptr, 2, "txt," + t + ",5"},
        {"a linked file that is missing", "DEMO_DOCUMENT", "LINKED", nullptr,
         "TITLE = 'links/none.txt', FILE_EXT = 'TXT'", nullptr, 1, "-,-,-"},
        {"document 8 of Path0 to Path8", "DEMO_DOCUMENT", "NINE", "docs8/k.txt", nullptr,
         "noupdate", 1, "-,-,-"},
        {"document 5 before the gap", "DEMO_DOCUMENT", "GAP", "docs5/k.txt", nullptr, "noupdate", 1,
         "-,-,-"},
        {"document 7 after the gap", "DEMO_DOCUMENT", "GAP", "docs7/k.txt", nullptr, "noupdate", 0,
         "-,-,-"},
    };
    // Each case gets a record of its own, from 101 on, so no row has to be deleted between them.
    int key = 100;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ++key;
        fs::remove_all("docs");
        fs::remove_all("links");
        // The numbered folders go too; a file left in docs5 or docs8 by one case could be found by
        // the next.
        for (int n = 0; n <= 8; ++n)
            fs::remove_all("docs" + std::to_string(n));
        // The folder exists even when the case writes no file, so it is the file that can't be
        // found and not its folder.
        fs::create_directories("docs");
        if (c.file != nullptr)
            File(c.file);
        // The type and name are passed as SQL literals, quotes included. The name is "k" without
        // extension, which the check has to find out from the disk.
        Doc(c.table, key, std::string("'") + c.type + "'", "'k'");
        if (c.given != nullptr)
            Set(c.table, key, c.given);
        EXPECT_EQ(Check(c.table, key, c.argument), c.result);
        EXPECT_EQ(Fields(c.table, key), c.fields);
    }
}

TEST_P(CheckExtensionFlags, ARefusedWriteOfTheCorrectedFieldsIsAFailure) {
    File("docs/k.txt");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'k'");
    // The trigger refuses UPDATE only, so the record can still be read and the check fails just at
    // the writing.
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_write",
                                               "BEFORE UPDATE ON DEMO_DOCUMENT"),
              SQLITE_OK);
    // The log is emptied so that the single line expected below can come only from this check.
    std::remove("errlog.err");
    // The three corrections were found, but a result of 3 would claim that they were stored.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 1), -1);
    EXPECT_EQ(Fields("DEMO_DOCUMENT", 1), "-,-,-");
    const std::vector<std::string> lines = testsupport::LogMessages(3707);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("record 1"), std::string::npos) << lines[0];
    // Once the write goes through, the same check stores what it found.
    ASSERT_EQ(testsupport::DropRefusingTrigger(m_made.database_file, "refuse_write"), SQLITE_OK);
    // The failed attempt must leave nothing behind that makes the fields look in step: all three
    // are found and counted again.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 1), 3);
    EXPECT_EQ(Fields("DEMO_DOCUMENT", 1), "txt," + std::to_string(kTime) + ",5");
}

TEST_P(CheckExtensionFlags, AnExtensionFieldTheRecordLacks) {
    // Has neither extension nor time nor size field.
    Run("CREATE TABLE BARE_DOC (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "VARCHAR(40), OWNER VARCHAR(30), RIGHTS INT, FILE_TYPE VARCHAR(40), FILE_NAME "
        "VARCHAR(80))");
    File("docs/k.txt");
    Doc("BARE_DOC", 1, "'DOC'", "'k'");
    // No file of this name exists, while record 1 has one; the pair separates a found file from a
    // missing one when there is no field to correct.
    Doc("BARE_DOC", 2, "'DOC'", "'none'");
    EXPECT_EQ(Check("BARE_DOC", 1), 0) << "nothing to write";
    EXPECT_EQ(Check("BARE_DOC", 1, "noupdate"), 1);
    EXPECT_EQ(Check("BARE_DOC", 2), 0);
    EXPECT_EQ(Check("BARE_DOC", 2, "noupdate"), 0) << "a missing file without its field";
}

TEST_P(CheckExtensionFlags, AFileThatVanishesBetweenTwoChecks) {
    File("docs/k.txt");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'k'");
    EXPECT_EQ(Check("DEMO_DOCUMENT", 1), 3);
    EXPECT_EQ(Fields("DEMO_DOCUMENT", 1), "txt," + std::to_string(kTime) + ",5");
    fs::remove("docs/k.txt");
    // The file is gone, so the three fields filled by the first check are emptied, which again
    // counts 3.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 1), 3);
    EXPECT_EQ(Fields("DEMO_DOCUMENT", 1), "-,-,-");
    // Empty fields agree with a missing file, so the third check has nothing to do.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 1), 0);
}

TEST_P(CheckExtensionFlags, RecordsOfOtherSitesKeepTheirFieldsAndStillNotify) {
    ShareTheFolder();
    struct Case {
        const char* origin;
        int result;
        const char* extension;
    };
    // A record belongs elsewhere when FILE_ORIG_AT names another site, or when FILE_ORIG_TO does
    // although FILE_ORIG_AT is the own one. Its fields then stay empty and the result is 1. The
    // own site is recognised in any case: 'here' gives the usual 3.
    const Case kCases[] = {
        {"FILE_ORIG_AT = 'THERE'", 1, "-"},
        {"FILE_ORIG_AT = 'HERE', FILE_ORIG_TO = 'THERE'", 1, "-"},
        {"FILE_ORIG_AT = 'here'", 3, "txt"},
    };
    int key = 10;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.origin);
        ++key;
        // Key and file name differ from case to case, so each notification row can be told from
        // those of the cases before.
        const std::string name = "k" + std::to_string(key);
        File("docs/" + name + ".txt");
        Doc("DEMO_DOCUMENT", key, "'DOC'", "'" + name + "'");
        Set("DEMO_DOCUMENT", key, c.origin);
        EXPECT_EQ(Check("DEMO_DOCUMENT", key), c.result);
        EXPECT_EQ(Columns("DEMO_DOCUMENT", key, "FILE_EXT"), c.extension);
        // Expected in all three cases: the server is notified whether or not the record's fields
        // may be written.
        EXPECT_EQ(Columns("ACM_SYNC", key, "DOC_NUMBER, UNC_NAME"),
                  "0,//server/share/docs/" + name + ".txt");
    }
}

TEST_P(CheckExtensionFlags, TheServerKeepsTheShareNamesOfFilesAsTheyStand) {
    ShareTheFolder();
    // The apostrophe would end an SQL string that isn't escaped, and the three bracketed forms
    // would be replaced if the name went through substitution. The row must hold every character
    // as it is on disk.
    const std::string odd = "o'neil $(USERID) #(DBNAME) @(FILE_NAME)";
    File("docs/" + odd + ".txt");
    File("docs/plain.txt");
    File("docs/quiet.txt");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'o''neil $(USERID) #(DBNAME) @(FILE_NAME)'");
    Doc("DEMO_DOCUMENT", 2, "'DOC'", "'plain'");
    Doc("DEMO_DOCUMENT", 3, "'DOC'", "'quiet'");
    EXPECT_EQ(Check("DEMO_DOCUMENT", 1), 3);
    // "noupdate" holds back the fields but not the notification; "noacm" in the next call does the
    // reverse.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 2, "noupdate"), 1);
    EXPECT_EQ(Check("DEMO_DOCUMENT", 3, "noacm"), 3);
    // The fields are still empty after the "noupdate" call, so this one corrects 3. The
    // notification repeats, and record 2 must not get a second row.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 2), 3) << "a second call keeps one row";
    EXPECT_EQ(Rows("SELECT QELKEY, DOC_NUMBER, UNC_NAME FROM ACM_SYNC ORDER BY QELKEY"),
              "1,0,//server/share/docs/o'neil $(USERID) #(DBNAME) @(FILE_NAME).txt;2,0,//server/"
              "share/docs/plain.txt");

    // A file beside no share, and a name that would make the statement too long.
    platform::os::SetMountTableReader(nullptr);
    // From here on a row could come only from the two checks below, and the count at the end
    // covers both.
    Run("DELETE FROM ACM_SYNC");
    // The fields were brought into step above, so the result is 0, and without a share there is no
    // name to send.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 2), 0);
    // Five folders of 200 characters each make a path of more than 1000 characters.
    const std::string deep(200, 'd');
    std::string folder = "long";
    for (int i = 0; i < 5; ++i)
        folder += "/" + deep;
    File(folder + "/x.txt");
    // The link keeps TITLE short, at "deep/x.txt", while the real path behind it stays long.
    fs::create_directory_symlink(folder, "deep");
    // Needed again, because the mount table reader was reset above.
    ShareTheFolder();
    Doc("DEMO_DOCUMENT", 4, "'LINKED'", "'x'");
    Set("DEMO_DOCUMENT", 4, "TITLE = 'deep/x.txt'");
    std::remove("errlog.err");
    // Leaving out the notification doesn't spoil the result: the three fields are still corrected.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 4), 3);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ACM_SYNC"), "0");
    const auto lines = testsupport::LogMessages(3706);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("record 4.00000, document 0"), std::string::npos) << lines[0];
}

TEST_P(CheckExtensionFlags, TheOwnSiteLinkGetsTheFileInformation) {
    Run("INSERT INTO LOCATION (QELKEY, IDENT, PUBLISHER) VALUES (900, 'HERE', NULL)");
    // Links document 1 to the LOCATION row 900 of the own site; the file information is expected
    // in this row's LONG_DESC.
    Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
        "POSITION) VALUES (901, 1, 900, 'QEL.XREF.DOC.LOCATION', '0')");
    File("docs/k.txt");
    // Found as document 1 of the same record. Its 7 bytes differ from the 5 of document 0, so
    // swapped entries would show.
    File("docs1/k.pdf", "1234567");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'k'");
    // The link is brought up to date even though "noupdate" keeps the record's own fields
    // unchanged.
    EXPECT_EQ(Check("DEMO_DOCUMENT", 1, "noupdate"), 1);
    const std::string time = std::to_string(builtins::ReplicationFileTime(kTime));
    // The site's name is followed by an entry for each document number from 0 to 9, as number=time
    // size; numbers without a file are written as "0 0".
    EXPECT_EQ(Rows("SELECT LONG_DESC FROM XREF_ELEMENT WHERE QELKEY = 901"),
              "(HERE) (0=" + time + " 5) (1=" + time +
                  " 7) (2=0 0) (3=0 0) (4=0 0) (5=0 0) (6=0 0) (7=0 0) (8=0 0) (9=0 0)");
    EXPECT_EQ(testsupport::LogMessages(88888).size(), 0u);
}

TEST_P(CheckExtensionFlags, TheInstallationsSwitchAndAContextWithoutTag) {
    File("docs/k.txt");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'k'");
    // The true condition comes first: it switches the check off and leaves the fields empty, so
    // the second round still finds 3 to correct.
    for (const char* condition : {"1 == 1", "1 == 2"}) {
        SCOPED_TRACE(condition);
        // Clears the definition of the round before, so that each condition is the only one in
        // force.
        symlist_free(nullptr);
        ExprNode* tree = nullptr;
        ASSERT_EQ(expr_compile(condition, std::strlen(condition), &tree), 0);
        // The compiled condition is entered under the name the check looks up; the tree passes to
        // the symbol list and isn't freed here.
        ASSERT_EQ(symlist_add(nullptr, "AutoCheckExtensionFlags", kExprSymbolFun, tree), 0);
        const bool off = std::strcmp(condition, "1 == 1") == 0;
        EXPECT_EQ(Check("DEMO_DOCUMENT", 1), off ? 0 : 3);
        EXPECT_EQ(Fields("DEMO_DOCUMENT", 1),
                  off ? "-,-,-" : "txt," + std::to_string(kTime) + ",5");
    }
    // The definition outlives the session's calls, so without this it would still apply to tests
    // that run later in the same process.
    symlist_free(nullptr);
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___CheckExtensionFlags", nullptr, nullptr),
              -1);
}

TEST_P(CheckExtensionFlags, FlagFieldsAreSetToOneOrZero) {
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'k'");
    // Owned by another user, to show that the newer-version flag is set even on a record this user
    // can't edit.
    Doc("DEMO_DOCUMENT", 2, "'DOC'", "'k'", "'other'", "1048577"); // read only
    // This table has no column for the flag, which gives the result 1 in the last case.
    Run("INSERT INTO LOCATION (QELKEY, IDENT) VALUES (3, 'SITE')");
    m_session->GetEnvironment().put("YES=TRUE");
    struct Case {
        const char* function;
        const char* table;
        int key;
        const char* argument;
        int result;
        const char* column; // the flag column after the call
    };
    // The order matters, since the cases share record 1 and a refused argument must leave the
    // value of the case before. "yes" gives 2 and keeps the 1 set through $(YES); the empty
    // argument gives -1 and keeps the 0. An unknown variable is substituted by nothing and so
    // counts as empty too.
    const Case kCases[] = {
        {"___SetFilePropsDirty", "DEMO_DOCUMENT", 1, "TRUE", 0, "1"},
        {"___SetFilePropsDirty", "DEMO_DOCUMENT", 1, " false ", 0, "0"},
        {"___SetFilePropsDirty", "DEMO_DOCUMENT", 1, "$(YES)", 0, "1"},
        {"___SetFilePropsDirty", "DEMO_DOCUMENT", 1, "yes", 2, "1"},
        {"___SetFilePropsDirty", "DEMO_DOCUMENT", 1, "0", 0, "0"},
        {"___SetFilePropsDirty", "DEMO_DOCUMENT", 1, "", -1, "0"},
        {"___SetFilePropsDirty", "DEMO_DOCUMENT", 1, "$(NO_SUCH_VARIABLE)", -1, "0"},
        {"___SetNewerVersionExists", "DEMO_DOCUMENT", 1, "1", 0, "1"},
        {"___SetNewerVersionExists", "DEMO_DOCUMENT", 2, "True", 0, "1"},
        {"___SetNewerVersionExists", "LOCATION", 3, "1", 1, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.function) + "(" + c.argument + ") on " + std::to_string(c.key));
        const std::unique_ptr<VTL_DB_WD> context = On(c.table, c.key);
        EXPECT_EQ(Call(context.get(), c.function, c.argument), c.result);
        // Null marks the table without a flag column, where there is nothing to query.
        if (c.column != nullptr) {
            EXPECT_EQ(Columns(c.table, c.key,
                              c.function == std::string("___SetFilePropsDirty")
                                  ? "FILE_PROPS_DIRTY"
                                  : "NEWER_VERSION_EXISTS"),
                      c.column);
        }
    }
    // Under kernel rights only the field is set: whoever raised them writes the record.
    const std::unique_ptr<VTL_DB_WD> context = On("DEMO_DOCUMENT", 1);
    {
        // The guard raises the counter for this block only; it is down again before the values are
        // compared.
        const KernelRights kernel(m_session->GetKernelRightsCounter());
        EXPECT_EQ(Call(context.get(), "___SetFilePropsDirty", "1"), 0);
    }
    // The database still holds the 0 that the last case for this record left, while the record in
    // the context already has the 1.
    EXPECT_EQ(Columns("DEMO_DOCUMENT", 1, "FILE_PROPS_DIRTY"), "0");
    char* value = context->getFieldValueAt(context->getFieldNo("FILE_PROPS_DIRTY"));
    ASSERT_NE(value, nullptr);
    // The field's text may carry blanks, so it is trimmed in place before the comparison.
    EXPECT_STREQ(trim(value, value), "1");
    // The value was handed out as a heap copy that the caller has to free.
    str_free(&value);
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___SetFilePropsDirty", "1", nullptr), -1);
}

} // namespace
