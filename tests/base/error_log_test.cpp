#include "base/error_log.h"

#include "base/performance_manager.h"
#include "base/product_identity.h"
#include "base/vtl_log.h"
#include "database/db_trace.h"
#include "jobs/interval_task_trace.h"
#include "platform/os/module_path.h"
#include "platform/os/thread.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::Lines;
using testsupport::ReadFile;

// The time text: ctime's shape, 24 characters.
const std::string kTime = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4})";

std::string ThreadPart(DWORD id) {
    char text[32];
    std::snprintf(text, sizeof text, "(th:%8lX)", static_cast<unsigned long>(id));
    return text;
}

std::string ExePath() {
    char path[512];
    return GetModuleFileNameA(nullptr, path, sizeof path) ? path : "";
}

TEST(ErrorLog, HeaderOnceThenEntries) {
    errno = 0;
    EXPECT_EQ(errplog(1234, "Empty 1st Argument in ___WriteConfiguration( %s )", "x"), 0);
    errno = 13;
    EXPECT_EQ(errplog(2019, "second"), 0);
    EXPECT_EQ(errno, 13) << "the log keeps the caller's errno";

    const auto lines = Lines(ReadFile("errlog.err"));
    ASSERT_EQ(lines.size(), 3u);
    const std::string header_tail = " :(-----)Quendarix!, Version 5.7.1.0 (14.01.2009), Exe: ";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(kTime + R"( :\(-----\).*)"))) << lines[0];
    EXPECT_EQ(lines[0].substr(24), header_tail + ExePath());
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(kTime + R"( :\(01234\).*)"))) << lines[1];
    EXPECT_EQ(lines[1].substr(24),
              " :(01234)Empty 1st Argument in ___WriteConfiguration( x ), errno=0");
    EXPECT_EQ(lines[2].substr(24), " :(02019)second, errno=13");
}

TEST(ErrorLog, CodeIsFiveDigitsWithSign) {
    // The lines below show the caller's errno; start from none (a sanitizer's start-up may
    // leave one behind).
    errno = 0;
    struct Case {
        int code;
        const char* want;
    };
    const Case kCases[] = {{0, "(00000)"}, {-1, "(-00001)"}, {42, "(00042)"}, {123456, "(123456)"}};
    for (const auto& c : kCases)
        errplog(c.code, "m");
    const auto lines = Lines(ReadFile("errlog.err"));
    ASSERT_EQ(lines.size(), std::size(kCases) + 1);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].code);
        EXPECT_EQ(lines[i + 1].substr(24), std::string(" :") + kCases[i].want + "m, errno=0");
    }
}

TEST(ErrorLog, OtherThreadsCarryTheirIdTheFirstNever) {
    // The lines below show the caller's errno; start from none (a sanitizer's start-up may
    // leave one behind).
    errno = 0;
    errplog(1, "first");
    DWORD other = 0;
    std::thread([&] {
        other = GetCurrentThreadId();
        errplog(2, "other");
    }).join();
    errplog(3, "first again");

    const auto lines = Lines(ReadFile("errlog.err"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(24), " :(00001)first, errno=0");
    EXPECT_EQ(lines[2].substr(24), " :(00002)" + ThreadPart(other) + "other, errno=0");
    EXPECT_EQ(lines[3].substr(24), " :(00003)first again, errno=0");
}

TEST(ErrorLog, FirstThreadIsTheOneThatWroteTheHeader) {
    // The lines below show the caller's errno; start from none (a sanitizer's start-up may
    // leave one behind).
    errno = 0;
    std::thread([] { errplog(1, "header writer"); }).join();
    errplog(2, "main");
    const auto lines = Lines(ReadFile("errlog.err"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(24), " :(00001)header writer, errno=0");
    EXPECT_EQ(lines[2].substr(24),
              " :(00002)" + ThreadPart(GetCurrentThreadId()) + "main, errno=0");
}

TEST(ErrorLog, UnopenableLogLosesTheLineAndKeepsTheHeaderPending) {
    // A directory in the log's place cannot be opened for writing, not even by root.
    std::filesystem::create_directory("errlog.err");
    EXPECT_EQ(errplog(1, "lost"), 0);
    std::filesystem::remove("errlog.err");

    errno = 0;
    errplog(2, "kept");
    const auto lines = Lines(ReadFile("errlog.err"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(":(-----)"), std::string::npos);
    EXPECT_EQ(lines[1].substr(24), " :(00002)kept, errno=0");
}

// A performance log with one timer of the name (written again by the manager's end, when the log
// cannot take it).
void WritePerformanceLog(const char* name) {
    CPerformanceManager manager;
    manager.SetMask(1);
    ASSERT_NE(manager.NewTimer(1, name), nullptr);
    manager.WriteLog("VTLPerf.log");
}

// A log whose name is taken by a pipe or a folder: the line is lost at once (a pipe is never
// waited for, nor written to), and said once on standard error until the log is written again.
TEST(ErrorLog, ALogThatIsNoFileIsSaidOnceAndNeverWaitedFor) {
    struct Case {
        const char* file;
        bool pipe; // else a folder
        const std::function<void(const char*)> log;
    };
    const Case kCases[] = {
        {"errlog.err", true, [](const char* text) { errplog(1, "%s", text); }},
        {"errlog.err", false, [](const char* text) { errplog(1, "%s", text); }},
        {"dw_error.err", true, [](const char* text) { dw_errplog(1, "%s", text); }},
        {"export.log", true, [](const char* text) { CVTLLog("export.log").Log("%s", text); }},
        // The traces append as the logs do.
        {"dbms_log.txt", true, [](const char* text) { DBTrace(text); }},
        {"dbms_log.txt", false, [](const char* text) { DBTrace(text); }},
        {"SyncLog.txt", true, [](const char* text) { CIntervalTaskTraceScope scope(true, text); }},
        {"SyncLog.txt", false, [](const char* text) { CIntervalTaskTraceScope scope(true, text); }},
        {"VTLPerf.log", true, WritePerformanceLog},
        {"VTLPerf.log", false, WritePerformanceLog},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + (c.pipe ? " pipe" : " folder"));
        // A reader keeps the pipe open, so that a writer that took it would write into it.
        int reader = -1;
        if (c.pipe) {
            ASSERT_EQ(mkfifo(c.file, 0600), 0);
            reader = open(c.file, O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
        } else {
            std::filesystem::create_directory(c.file);
        }
        testing::internal::CaptureStderr();
        c.log("lost");
        c.log("lost again");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(said).size(), 1u) << said;
        EXPECT_NE(said.find(c.file), std::string::npos) << said;
        if (reader >= 0) {
            char buffer[64];
            EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "a line went into the pipe";
            close(reader);
        }
        std::filesystem::remove(c.file);
        // Written again, then lost again: said again.
        c.log("kept");
        EXPECT_NE(ReadFile(c.file).find("kept"), std::string::npos);
        std::filesystem::remove(c.file);
    }
}

TEST(ErrorLog, ManyThreadsLoseNoLineAndMixNone) {
    // The lines below show the caller's errno; start from none (a sanitizer's start-up may
    // leave one behind).
    errno = 0;
    constexpr int kThreads = 8, kLines = 200;
    const std::string payload(300, 'p');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                errplog(t, "t%d i%d %s", t, i, payload.c_str());
        });
    for (auto& thread : threads)
        thread.join();

    const auto lines = Lines(ReadFile("errlog.err"));
    ASSERT_EQ(lines.size(), 1u + kThreads * kLines);
    const std::regex entry(kTime + R"( :\(0000(\d)\)(\(th:[ 0-9A-F]{8}\))?t(\d) i\d+ (.*))");
    int headers = 0;
    for (const auto& line : lines) {
        if (line.find(":(-----)") != std::string::npos) {
            ++headers;
            continue;
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, entry)) << line;
        EXPECT_EQ(match[1], match[3]);
        EXPECT_EQ(match[4], payload + ", errno=0");
    }
    EXPECT_EQ(headers, 1);
}

TEST(ErrorLog, MessageShapes) {
    errno = ENOENT;
    errplog_errno(8910, "a.txt");
    errno = 99999;
    errplog_errno(8911, "b.txt");
    errplog_ier(7, nullptr, -3);
    errplog_ier(8, "text", 5);

    const auto lines = Lines(ReadFile("errlog.err"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].substr(24), " :(08910)a.txt : No such file or directory, errno=2");
    EXPECT_EQ(lines[2].substr(24), " :(08911)b.txt : Open Error, errno=99999");
    EXPECT_EQ(lines[3].substr(24), " :(00007)\" \", ier=-3, errno=99999");
    EXPECT_EQ(lines[4].substr(24), " :(00008)\"text\", ier=5, errno=99999");
}

TEST(DatabaseErrorLog, PlainLinesWithoutHeaderThreadOrErrno) {
    errno = 5;
    EXPECT_EQ(dw_errplog(2400, "Error:%08lx.", 0x80004005UL), 0);
    EXPECT_EQ(dw_errplog(-2, nullptr), 0);
    std::thread([] { dw_errplog(3, "from a thread"); }).join();

    const auto lines = Lines(ReadFile("dw_error.err"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(kTime + " :.*"))) << lines[0];
    EXPECT_EQ(lines[0].substr(24), " :(02400)Error:80004005.");
    EXPECT_EQ(lines[1].substr(24), " :(-00002)Unspecified error!");
    EXPECT_EQ(lines[2].substr(24), " :(00003)from a thread");
    EXPECT_FALSE(std::filesystem::exists("errlog.err"));
}

TEST(DatabaseErrorLog, ManyThreadsLoseNoLineAndMixNone) {
    // Lines longer than a stdio buffer: a line written in pieces would mix with others.
    constexpr int kThreads = 8, kLines = 100;
    const std::string payload(20000, 'q');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                dw_errplog(t, "t%d %s", t, payload.c_str());
        });
    for (auto& thread : threads)
        thread.join();

    const auto lines = Lines(ReadFile("dw_error.err"));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    const std::regex prefix(kTime + R"( :\(0000(\d)\)t(\d) )");
    for (const auto& line : lines) {
        std::smatch match;
        const std::string head = line.substr(0, 36);
        ASSERT_TRUE(std::regex_match(head, match, prefix)) << head;
        EXPECT_EQ(match[1], match[2]);
        EXPECT_EQ(line.substr(36), payload);
    }
}

TEST(ProductInfo, TextsByIndex) {
    CProductIdentity* identity = CProductIdentity::GetInstance();
    struct Case {
        int index;
        std::string want;
    };
    const Case kCases[] = {
        {0, "Quendarix!"}, {2, "Version 5.7.1.0 (14.01.2009)"},
        {10, ExePath()},   {1, "Quendarix"},
        {-1, "Quendarix"}, {11, "Quendarix"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.index);
        std::string out = "old";
        EXPECT_EQ(&product_info(out, c.index), &out);
        EXPECT_EQ(out, c.want);
    }
    identity->SetVersionText("Version 5.70.1.2 (01.02.09)");
    std::string out;
    EXPECT_EQ(product_info(out, 2), "Version 5.70.1.2 (01.02.09)");
}

} // namespace
