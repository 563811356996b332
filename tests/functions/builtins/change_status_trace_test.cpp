// The status trace of "___ChangeStatus": the file and level read once per process from the ini's
// section "misc", one line per run naming the user of the session that ran it, and a file that
// cannot be opened switching the trace off with one error-log line.
#include "change_status_support.h"

#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using changestatustest::ChangeStatusOnDatabase;
using testsupport::Lines;

class ChangeStatusTrace : public ChangeStatusOnDatabase {
protected:
    // A new session whose ini names the trace file and level.
    CComPtr<CVANTRELUser> TracedSession(const std::string& file, const std::string& level) {
        testsupport::WriteFile(m_made.ini_file, testsupport::ReadFile(m_made.ini_file) +
                                                    "\n[misc]\nStatusTraceFile=" + file +
                                                    "\nStatusTraceLevel=" + level + "\n");
        CComPtr<CVANTRELUser> session = LogIn();
        EXPECT_NE(session.p, nullptr);
        if (session)
            ConfigureModel(*session);
        return session;
    }
};

TEST_F(ChangeStatusTrace, EachLineNamesTheUserOfItsSession) {
    AddElement(5002, "00001");
    // The file name is substituted for the first change, then kept.
    CComPtr<CVANTRELUser> first = TracedSession(" trace_$(USERID).txt ", "2");
    CComPtr<CVANTRELUser> second = LogIn();
    ASSERT_TRUE(first && second);
    ConfigureModel(*second);
    second->GetEnvironment().putReadonly("USERID=other");
    EXPECT_EQ(Call(*first, 5001, "-auto 00003"), 0);
    EXPECT_EQ(Call(*first, 5001, "-sele:X -auto"), 1) << "a choice alone writes no line";
    EXPECT_EQ(Call(*second, 5002, "-auto 00009"), -10) << "nothing ran";
    EXPECT_EQ(Call(*second, 5002, "00041"), 0);
    const std::vector<std::string> lines = Lines(testsupport::ReadFile("trace_demo.txt"));
    ASSERT_EQ(lines.size(), 2u);
    const std::string stamp = R"([A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4} :)";
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(stamp + R"("Ende"\(->00003\)\(level=1\)\(ier=0\))"
                                                      R"(\(container=ELEMENT\)\(User=demo\))")))
        << lines[0];
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(stamp + R"("Ende"\(->00041\)\(level=1\)\(ier=0\))"
                                                      R"(\(container=ELEMENT\)\(User=other\))")))
        << lines[1];
}

TEST_F(ChangeStatusTrace, AFileThatCannotBeOpenedTurnsTheTraceOff) {
    AddElement(5002, "00001");
    CComPtr<CVANTRELUser> session = TracedSession("no/such/folder/trace.txt", "1");
    ASSERT_TRUE(session);
    EXPECT_EQ(Call(*session, 5001, "-auto 00003"), 0);
    EXPECT_EQ(Call(*session, 5002, "-auto 00003"), 0);
    EXPECT_EQ(testsupport::LogMessages(3449),
              std::vector<std::string>{"___ChangeStatus() OpenError Trace-File "
                                       "\"no/such/folder/trace.txt\"(Trace turned off)"});
}

// A pipe in the trace file's place is neither waited for nor written to: the trace goes off.
TEST_F(ChangeStatusTrace, ATraceFileThatIsAPipeTurnsTheTraceOff) {
    AddElement(5002, "00001");
    ASSERT_EQ(mkfifo("trace.fifo", 0600), 0);
    // A reader keeps it open, so that a writer that took the pipe would write into it.
    const int reader = open("trace.fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CComPtr<CVANTRELUser> session = TracedSession("trace.fifo", "1");
    ASSERT_TRUE(session);
    EXPECT_EQ(Call(*session, 5001, "-auto 00003"), 0);
    char buffer[64];
    EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "a line went into the pipe";
    close(reader);
    EXPECT_EQ(testsupport::LogMessages(3449),
              std::vector<std::string>{"___ChangeStatus() OpenError Trace-File "
                                       "\"trace.fifo\"(Trace turned off)"});
}

TEST_F(ChangeStatusTrace, ALevelBelowOneIsNoTrace) {
    CComPtr<CVANTRELUser> session = TracedSession("trace.txt", "0");
    ASSERT_TRUE(session);
    EXPECT_EQ(Call(*session, 5001, "-auto 00003"), 0);
    EXPECT_FALSE(std::filesystem::exists("trace.txt"));
}

// A level beyond the int range is held at its end: its low bits (0 here) do not turn it off.
TEST_F(ChangeStatusTrace, ALevelBeyondTheIntRangeTraces) {
    CComPtr<CVANTRELUser> session = TracedSession("trace.txt", "4294967296");
    ASSERT_TRUE(session);
    EXPECT_EQ(Call(*session, 5001, "-auto 00003"), 0);
    EXPECT_TRUE(std::filesystem::exists("trace.txt"));
}

} // namespace
