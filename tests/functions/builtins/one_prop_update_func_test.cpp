// "___OnePropUpdate" on documents of both personalities, with the installation's "OnePropUpdate"
// standing in as a function of the session's table that looks at the document while it runs: the
// rights and the read-only attribute opened for the call and restored after it (also when the
// call throws or the rights stay limited), what the call is refused for, the RIGHTS values of
// other forms, a file whose attribute cannot change, and two sessions at once.
#include "document_funcs_support.h"

#include "functions/framework/public_func_list.h"
#include "platform/os/file_info.h"
#include "support/log_lines.h"
#include "support/record_object.h"
#include "support/refusing_trigger.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <latch>
#include <linux/fs.h>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using doctest::DocumentFuncsOnDatabase;

// R, W and D in the three fields of RIGHTS.
constexpr long kOpened = 7 | (7 << 10) | (7 << 20);

using Body = std::function<int(VTL_DB_WD*, const char*, const char*)>;

// "OnePropUpdate": the body's answer.
class OnePropUpdateDouble : public CPublicFuncVTL {
public:
    OnePropUpdateDouble(CPublicFuncList* table, Body body)
        : CPublicFuncVTL(table, "OnePropUpdate", 0), m_body(std::move(body)) {}
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override {
        return m_body(context, argument, text);
    }

private:
    Body m_body;
};

// What the call may do with the record of its context: "RW" when it reads and writes it.
std::string RightsOfTheCall(VTL_DB_WD* context) {
    return (context->getElementRights() & 3) == 3 ? "RW" : "--";
}

void AddOnePropUpdate(CVANTRELUser& session, Body body) {
    auto function =
        std::make_unique<OnePropUpdateDouble>(session.GetInternalFunctions(), std::move(body));
    ASSERT_EQ(session.GetInternalFunctions()->add(function.get()), 0);
    function.release();
}

bool ReadOnly(const std::string& path) {
    platform::os::FileData data;
    return platform::os::GetFileData(path.c_str(), data) &&
           (data.attributes & platform::os::kAttributeReadOnly) != 0;
}

class OnePropUpdate : public DocumentFuncsOnDatabase {
protected:
    void SetUp() override {
        DocumentFuncsOnDatabase::SetUp();
        // A user who may only read the documents' type: the record's rights decide.
        m_reader = DocumentSession("demo", "GR");
        ASSERT_NE(m_reader.p, nullptr);
        AddOnePropUpdate(
            *m_reader, [this](VTL_DB_WD* context, const char* argument, const char* text) {
                m_seen = Columns(m_table, m_key, "RIGHTS") + " " + RightsOfTheCall(context) +
                         (ReadOnly(m_file) ? " read-only" : "") + " " +
                         (argument ? argument : "-") + "/" + (text ? text : "-");
                if (m_during)
                    m_during();
                if (m_throws)
                    throw std::runtime_error("OnePropUpdate failed");
                return 7;
            });
    }
    void TearDown() override {
        m_reader.Release();
        DocumentFuncsOnDatabase::TearDown();
    }
    int Update(const std::string& table, int key, CVANTRELUser& session) {
        const std::unique_ptr<VTL_DB_WD> context = On(table, key, &session);
        return session.CallInternalFunction(context.get(), "___OnePropUpdate", "arg", "txt");
    }

    CComPtr<CVANTRELUser> m_reader;
    std::string m_table;
    int m_key = 0;
    std::string m_file;
    std::string m_seen;
    bool m_throws = false;
    std::function<void()> m_during; // what happens during the call besides it
};

INSTANTIATE_TEST_SUITE_P(Personalities, OnePropUpdate, testing::Bool(), doctest::PersonalityName);

// The stored RIGHTS never change: the call alone has the opened rights, and only while it runs.
TEST_P(OnePropUpdate, RightsAndAttributeAreOpenedForTheCallAndRestored) {
    struct Case {
        const char* what;
        const char* owner;
        std::string rights; // SQL literal
        const char* more;   // further assignments, null: none
        mode_t mode;
        bool throws;
        int result;
        std::string during; // RIGHTS stored during the call, the call's R and W, and its texts;
                            // empty: not called
        std::string after;  // RIGHTS afterwards
    };
    const Case kCases[] = {
        {"reads and writes, read-only file", "'demo'", "1048583", nullptr, 0444, false, 7,
         "1048583 RW arg/txt", "1048583"},
        {"reads and writes, writable file", "'demo'", "1048583", nullptr, 0644, false, 7,
         "1048583 RW arg/txt", "1048583"},
        {"reads only", "'other'", "1048577", nullptr, 0444, false, 7, "1048577 RW arg/txt",
         "1048577"},
        {"RIGHTS null", "'other'", "NULL", nullptr, 0644, false, 7, "- RW arg/txt", "-"},
        {"the call throws", "'other'", "1048577", nullptr, 0444, true, -10000, "1048577 RW arg/txt",
         "1048577"},
        {"rights stay limited at another site", "'other'", "1048577", "FILE_ORIG_AT = 'THERE'",
         0444, false, -5, "", "1048577"},
        {"RIGHTS open already", "'other'", std::to_string(kOpened), nullptr, 0644, false, 7,
         std::to_string(kOpened) + " RW arg/txt", std::to_string(kOpened)},
    };
    int key = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_table = "DEMO_DOCUMENT";
        m_key = ++key;
        const std::string name = "p" + std::to_string(key);
        m_file = "docs/" + name + ".txt";
        testsupport::WriteFile(m_file, "x");
        chmod(m_file.c_str(), c.mode);
        Doc(m_table, key, "'DOC'", "'" + name + "'", c.owner, c.rights);
        if (c.more != nullptr)
            Set(m_table, key, c.more);
        m_seen.clear();
        m_throws = c.throws;
        EXPECT_EQ(Update(m_table, key, *m_reader), c.result);
        const bool readOnly = (c.mode & S_IWUSR) == 0;
        EXPECT_EQ(m_seen, c.during) << "the file is writable during the call";
        EXPECT_EQ(ReadOnly(m_file), readOnly);
        EXPECT_EQ(Columns(m_table, key, "RIGHTS"), c.after);
    }
}

TEST_P(OnePropUpdate, RefusalsLeaveEverythingAsItWas) {
    Run("INSERT INTO LOCATION (QELKEY, IDENT) VALUES (9, 'SITE')");
    testsupport::WriteFile("docs/here.txt", "x");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'missing'");
    Doc("DEMO_DOCUMENT", 2, "'NOKEYS'", "'here'");
    Doc("DEMO_DOCUMENT", 3, "'DOC'", "'here'", "'other'", std::to_string(1048577 | 0x80));
    struct Case {
        const char* what;
        const char* table;
        int key; // 0: the folder alone
        int result;
        int code;
        const char* line;
    };
    const Case kCases[] = {
        {"no record", "DEMO_DOCUMENT", 0, -1, 3701, "___OnePropUpdate: no record context"},
        {"no document type field", "LOCATION", 9, -1, 3701,
         "___OnePropUpdate: no DocumentType context"},
        {"no container", "DEMO_DOCUMENT", 2, -3, 3703, "___OnePropUpdate: no file name specified"},
        {"locked by another user", "DEMO_DOCUMENT", 3, -3, 3703,
         "___OnePropUpdate: cannot operate on locked element without write access"},
        {"the container is missing", "DEMO_DOCUMENT", 1, -4, 3704,
         "___OnePropUpdate: no file name specified or file does not exist"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::remove("errlog.err");
        m_seen.clear();
        std::unique_ptr<VTL_DB_WD> context =
            c.key != 0
                ? On(c.table, c.key, m_reader)
                : testsupport::NewContext(m_reader.p, nullptr, m_reader->GetFolderByName(c.table));
        EXPECT_EQ(m_reader->CallInternalFunction(context.get(), "___OnePropUpdate", "a", nullptr),
                  c.result);
        EXPECT_EQ(m_seen, "");
        const auto lines = testsupport::LogMessages(c.code);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
    EXPECT_EQ(Columns("DEMO_DOCUMENT", 3, "RIGHTS"), std::to_string(1048577 | 0x80));
    EXPECT_EQ(m_reader->CallInternalFunction(nullptr, "___OnePropUpdate", "a", nullptr), -1);
}

TEST_P(OnePropUpdate, WithoutAnInstalledFunctionTheCallAnswers99) {
    CComPtr<CVANTRELUser> plain = DocumentSession("demo", "GR");
    testsupport::WriteFile("docs/p.txt", "x");
    chmod("docs/p.txt", 0444);
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'p'", "'other'", "1048577");
    EXPECT_EQ(Update("DEMO_DOCUMENT", 1, *plain), 99);
    EXPECT_TRUE(ReadOnly("docs/p.txt"));
    EXPECT_EQ(Columns("DEMO_DOCUMENT", 1, "RIGHTS"), "1048577");
}

// The opened rights are never stored, so nothing can leave them stored: a change another
// client makes meanwhile stays without a word, a store that refuses every rights value but the
// opened one (the write-back of a restore) changes nothing, and another user reading the record
// during the call finds its stored rights and has no more right on it than before.
TEST_P(OnePropUpdate, TheOpenedRightsAreNeverStored) {
    m_table = "DEMO_DOCUMENT";
    m_file = "docs/p.txt";
    testsupport::WriteFile(m_file, "x");
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_restore",
                                               "BEFORE UPDATE OF RIGHTS ON DEMO_DOCUMENT WHEN "
                                               "NEW.RIGHTS = 1048577"),
              SQLITE_OK);
    AddOtherUser();
    CComPtr<CVANTRELUser> other = DocumentSession("other", "GR");
    ASSERT_NE(other.p, nullptr);
    struct Case {
        const char* what;
        std::function<void()> during;
        const char* after;
    };
    std::string othersRights;
    const Case kCases[] = {
        {"nothing else happens", nullptr, "1048577"},
        {"another client writes RIGHTS", [this] { Set(m_table, m_key, "RIGHTS = 3"); }, "3"},
        {"another user looks at the record",
         [&] {
             const std::unique_ptr<VTL_DB_WD> context = On(m_table, m_key, other);
             othersRights = RightsOfTheCall(context.get());
         },
         "1048577"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_key++;
        Doc(m_table, m_key, "'DOC'", "'p'", "'nobody'", "1048577");
        m_during = c.during;
        m_seen.clear();
        std::remove("errlog.err");
        EXPECT_EQ(Update(m_table, m_key, *m_reader), 7);
        EXPECT_EQ(m_seen, "1048577 RW arg/txt");
        EXPECT_EQ(Columns(m_table, m_key, "RIGHTS"), c.after);
        EXPECT_TRUE(testsupport::LogMessages(3705).empty());
    }
    EXPECT_EQ(othersRights, "--");
}

// A file whose attribute even its owner cannot change (immutable): the line, and the call runs.
TEST_P(OnePropUpdate, AFileWhoseAttributeCannotChange) {
    m_table = "DEMO_DOCUMENT";
    m_key = 1;
    m_file = "docs/fixed.txt";
    testsupport::WriteFile(m_file, "x");
    chmod(m_file.c_str(), 0444);
    const int fd = open(m_file.c_str(), O_RDONLY);
    int flags = 0;
    const bool immutable = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) {
        if (fd >= 0)
            close(fd);
        GTEST_SKIP() << "this file system keeps no immutable files";
    }
    Doc(m_table, 1, "'DOC'", "'fixed'", "'demo'", "1048583");
    std::remove("errlog.err");
    const int result = Update(m_table, 1, *m_reader);
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(m_seen, "1048583 RW read-only arg/txt");
    const auto lines = testsupport::LogMessages(3705);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot set FileStatus for file docs/fixed.txt"), std::string::npos)
        << lines[0];
    EXPECT_TRUE(ReadOnly(m_file));
}

// Two users without W at once, each call held until both are inside: each call has the rights
// opened, none is stored, and they end as they were.
TEST_P(OnePropUpdate, TwoSessionsAtOnceLeaveTheRightsAsTheyWere) {
    AddOtherUser();
    testsupport::WriteFile("docs/both.txt", "x");
    Doc("DEMO_DOCUMENT", 1, "'DOC'", "'both'", "'nobody'", "1048577");
    CComPtr<CVANTRELUser> sessions[] = {DocumentSession("demo", "GR"),
                                        DocumentSession("other", "GR")};
    ASSERT_TRUE(sessions[0] && sessions[1]);
    std::latch bothInside(2);
    std::string seen[2];
    for (int i = 0; i < 2; ++i)
        AddOnePropUpdate(*sessions[i], [&, i](VTL_DB_WD* context, const char*, const char*) {
            bothInside.arrive_and_wait();
            seen[i] = Columns("DEMO_DOCUMENT", 1, "RIGHTS") + " " + RightsOfTheCall(context);
            return 0;
        });
    std::unique_ptr<VTL_DB_WD> contexts[] = {On("DEMO_DOCUMENT", 1, sessions[0]),
                                             On("DEMO_DOCUMENT", 1, sessions[1])};
    int results[2] = {-100, -100};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            results[i] = sessions[i]->CallInternalFunction(contexts[i].get(), "___OnePropUpdate",
                                                           "a", nullptr);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(seen[0], "1048577 RW");
    EXPECT_EQ(seen[1], "1048577 RW");
    EXPECT_EQ(Columns("DEMO_DOCUMENT", 1, "RIGHTS"), "1048577");
}

// RIGHTS in a 16-bit column: the word as the column gives it, opened in memory, so also where
// the column could not hold the opened word (MS SQL's smallint), and stored as it was.
TEST_P(OnePropUpdate, ASixteenBitRightsWord) {
    Run("CREATE TABLE SMALL_DOC (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "VARCHAR(40), OWNER VARCHAR(30), RIGHTS SMALLINT, FILE_TYPE VARCHAR(40), FILE_NAME "
        "VARCHAR(80))");
    m_table = "SMALL_DOC";
    m_file = "docs/s.txt";
    testsupport::WriteFile(m_file, "x");
    struct Case {
        int key;
        const char* owner;
        int result;
        std::string during;
    };
    const Case kCases[] = {{1, "'demo'", 7, "7 RW arg/txt"}, {2, "'other'", 7, "7 RW arg/txt"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.owner);
        m_key = c.key;
        Doc(m_table, c.key, "'DOC'", "'s'", c.owner, "7");
        m_seen.clear();
        EXPECT_EQ(Update(m_table, c.key, *m_reader), c.result);
        EXPECT_EQ(m_seen, c.during);
        EXPECT_EQ(Columns(m_table, c.key, "RIGHTS"), "7");
    }
}

// RIGHTS as a text: a number beyond 32 bits holds no rights, so the rights are opened from none,
// never from the rights of its low bits; the stored text stays as it is.
TEST_P(OnePropUpdate, ARightsText) {
    Run("CREATE TABLE TEXT_DOC (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "VARCHAR(40), OWNER VARCHAR(30), RIGHTS VARCHAR(30), FILE_TYPE VARCHAR(40), FILE_NAME "
        "VARCHAR(80))");
    m_table = "TEXT_DOC";
    m_file = "docs/t.txt";
    testsupport::WriteFile(m_file, "x");
    struct Case {
        const char* rights;
        std::string during;
        const char* after;
    };
    const Case kCases[] = {
        {"4294967297", "4294967297 RW arg/txt", "4294967297"},
        {"-4294967295", "-4294967295 RW arg/txt", "-4294967295"},
        {"1048577", "1048577 RW arg/txt", "1048577"},
    };
    int key = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rights);
        m_key = ++key;
        Doc(m_table, key, "'DOC'", "'t'", "'other'", std::string("'") + c.rights + "'");
        m_seen.clear();
        EXPECT_EQ(Update(m_table, key, *m_reader), 7);
        EXPECT_EQ(m_seen, c.during);
        EXPECT_EQ(Columns(m_table, key, "RIGHTS"), c.after);
    }
}

} // namespace
