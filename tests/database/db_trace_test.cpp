#include "database/db_trace.h"

#include "platform/com/com_bstr.h"
#include "platform/os/thread.h"
#include "session/vantrel_user.h"
#include "support/temp_dir.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>

namespace {

using testsupport::ReadFile;

constexpr const char* kTraceFile = "dbms_log.txt";

std::string ThreadTag() {
    char tag[16];
    std::snprintf(tag, sizeof tag, "(0x%08X)", static_cast<unsigned>(GetCurrentThreadId()));
    return tag;
}

// The header of a record: thread tag, 24 characters of ctime text, " : ".
const std::string kTime = R"( [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4} : )";

TEST(DBTrace, RecordsBeginOnALineOfTheirOwnWithThreadAndTime) {
    DBTrace("select 1");
    DBTraceBstr(CComBSTR(std::string_view("two\nlines")));

    const std::string tag = std::regex_replace(ThreadTag(), std::regex(R"([()])"), R"(\$&)");
    const std::regex expected("\r\n" + tag + kTime + "select 1" + "\r\n" + tag + kTime +
                              "two\r\nlines");
    const std::string text = ReadFile(kTraceFile);
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(DBTrace, TimerWritesStartAndEndOnlyWhenItsBitIsSet) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    { CDBTraceTimer timer("DataSync", "all entries", 0x1000, session->GetDBTraceFlags()); }
    EXPECT_FALSE(std::filesystem::exists(kTraceFile)) << "no trace while _DB_TRACE_ is unset";

    session->GetEnvironment().put("_DB_TRACE_=4097");
    EXPECT_EQ(session->GetDBTraceFlags(), 0x1001);
    try {
        CDBTraceTimer skipped("Other", "x", 0x40, session->GetDBTraceFlags());
        throw std::runtime_error("operation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(std::filesystem::exists(kTraceFile)) << "a timer of a clear bit writes nothing";

    try {
        CDBTraceTimer timer("DataSync", u"w\u00e4de", 0x1000, session->GetDBTraceFlags());
        throw std::runtime_error("operation failed");
    } catch (const std::runtime_error&) {
    }
    const std::string text = ReadFile(kTraceFile);
    const std::regex expected("\r\n[^\r]*: DataSync:Start\\((-?\\d+)\\) -> w\xe4"
                              "de\r\n[^\r]*: DataSync:End  \\(\\1\\)\\d+ -> w\xe4"
                              "de");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(DBTrace, StrToDoubleCReadsTheCLocaleWhateverTheUsersSettings) {
    testsupport::ThreadLocale german("de_DE.UTF-8");
    struct Case {
        const char* text;
        double want;
    };
    const Case kCases[] = {
        {"12.5", 12.5}, {" 3e2", 300.0}, {"7,5", 7.0},   {"-0.25x", -0.25},
        {"abc", 0.0},   {"", 0.0},       {nullptr, 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_DOUBLE_EQ(StrToDoubleC(c.text), c.want);
    }
}

TEST(DBTrace, TheFileIsTheOwnersAndShowsNoPassword) {
    const mode_t old = umask(022);
    DBTrace("UPDATE VTL_USER SET PASSWORD='CCRYsecret' WHERE USERID='demo'");
    umask(old);
    struct stat status;
    ASSERT_EQ(stat(kTraceFile, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string text = ReadFile(kTraceFile);
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text.find(": UPDATE VTL_USER SET PASSWORD=*** WHERE USERID='demo'"),
              std::string::npos)
        << text;
}

} // namespace
