// The file information of documents' site links on both personalities: the own site link
// written, a home copy and a site's copy compared (with the time tolerance of the session), the
// log lines of missing links and texts, and two processes writing one site link.
#include "replication_on_database.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using repltest::A;
using repltest::W;
using testsupport::LogMessages;

constexpr int kFileInfoLogCode = 88888;
// Keys of the site records. A site link refers to them in its CHILD_QELKEY column.
constexpr int kHome = 601;
constexpr int kSiteB = 602;
constexpr int kSiteAAA = 603;

class ReplicationFileInfo : public repltest::ReplicationOnDatabase {
protected:
    void SetUp() override {
        // The base class goes first because the sites are inserted into the database it prepares.
        ReplicationOnDatabase::SetUp();
        AddSite(kHome, "HOME", "");
        AddSite(kSiteB, "SITEB", "HOME");
        AddSite(kSiteAAA, "AAA", "HOME");
    }
    // A document at home at HOME with a site link of HOME and of SITEB (texts null: no link).
    void AddLinkedDocument(int key, const char* home, const char* siteB,
                           const char* origAt = "HOME", const char* origTo = nullptr) {
        AddDocument({key, "RDOC", origAt, origTo});
        // Link keys follow from the document key: document 1001 gets 10011 for HOME and 10012 for
        // SITEB. The tests query links by these numbers.
        if (home != nullptr)
            AddSiteLink(key * 10 + 1, key, kHome, home);
        if (siteB != nullptr)
            AddSiteLink(key * 10 + 2, key, kSiteB, siteB);
    }
    // The log lines added since a count taken earlier with the same code. It relies on the log
    // only growing, since a larger count than there are lines would give an invalid range.
    std::vector<std::string> NewLines(size_t before) {
        const std::vector<std::string> lines = LogMessages(kFileInfoLogCode);
        return std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end());
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, ReplicationFileInfo, testing::Bool(),
                         repltest::PersonalityName);

TEST_P(ReplicationFileInfo, AnUpdateWritesTheOwnSiteLinkAndCreatesNothing) {
    AddLinkedDocument(1001, "(HOME) (0=5 5)", nullptr);
    AddSiteLink(10012, 1001, kSiteB, nullptr);    // no text yet
    AddDocument({1002, "RDOC", "HOME", nullptr}); // no site link here
    AddDocument({1003, "RDOC", nullptr, nullptr});
    AddSiteLink(10041, 1004, kHome, "(HOME) (0=5 5)");
    AddDocument({1004, "RDOC", "HOME", nullptr}); // only the home site's link
    // The session's location decides which link is its own, here SITEB's 10012, which has no text
    // so far.
    LogInAt("SITEB");
    ReplFileInfo table;
    table.entries[0] = {u"", 52431, 1231936000};
    ASSERT_TRUE(Replication().FileInfoUpdate(Doc(1001), table));
    // HOME's text must stay as it was, while SITEB's goes from NULL to the full ten groups.
    EXPECT_EQ(Rows("SELECT CHILD_QELKEY, LONG_DESC FROM XREF_ELEMENT WHERE PARENT_QELKEY = 1001 "
                   "ORDER BY CHILD_QELKEY"),
              "601,(HOME) (0=5 5);602,(SITEB) (0=1231936000 52431) (1=0 0) (2=0 0) (3=0 0) "
              "(4=0 0) (5=0 0) (6=0 0) (7=0 0) (8=0 0) (9=0 0)");

    // Counted after the successful update and compared at the end, so that a refused update which
    // inserted a link would be noticed.
    const std::string links = Rows("SELECT COUNT(*) FROM XREF_ELEMENT");
    // The order matters: the update looks for the link through GetXrefRecBufFileInfo, which logs
    // first, and then reports its own failure.
    const std::vector<std::string> unread = {
        "GetXrefRecBufFileInfo: Error getting Replication File Info from XREF",
        "FileInfoUpdate: Could not update Replication File Information"};
    AddDocument({1005, "RDOC", nullptr, "SITEB"}); // on its way to SITEB, no link yet
    struct Case {
        int key;
        bool told; // a replicated document whose own site link is missing
    };
    // A document without a home site, a destination and any site link takes no part in
    // replication: nothing to update and nothing to tell.
    const Case kCases[] = {{1002, true}, {1003, false}, {1004, true}, {1005, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        const size_t before = LogMessages(kFileInfoLogCode).size();
        EXPECT_FALSE(Replication().FileInfoUpdate(Doc(c.key), table));
        EXPECT_EQ(NewLines(before), c.told ? unread : std::vector<std::string>{});
        CComPtr<IRecordBuffer> link;
        EXPECT_FALSE(Replication().GetXrefRecBufFileInfo(Doc(c.key), link));
        // Still counted from the same start: two lines from the update and one more from this
        // direct call make three.
        EXPECT_EQ(NewLines(before).size(), c.told ? 3u : 0u);
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM XREF_ELEMENT"), links);
}

TEST_P(ReplicationFileInfo, WithoutAnOwnSiteNoSiteLinkIsWritten) {
    AddLinkedDocument(1001, "(HOME) (0=5 5)", "(SITEB) (0=5 5)");
    // For an empty location LogInAt leaves out the LOCATION option, so the session has no site of
    // its own.
    LogInAt("");
    EXPECT_FALSE(Replication().FileInfoUpdate(Doc(1001), ReplFileInfo()));
    EXPECT_EQ(Rows("SELECT LONG_DESC FROM XREF_ELEMENT WHERE QELKEY = 10012"), "(SITEB) (0=5 5)");
}

TEST_P(ReplicationFileInfo, ACopyIsCurrentWhenItsSizeAndTimeAgreeWithTheHomeCopy) {
    struct Case {
        int key;
        const char* home;  // HOME's text, null: no link
        const char* siteB; // SITEB's text, null: no link
        const char* site;  // the site compared
        int n;
        bool current;
        // The exact log lines expected; an empty list means that the comparison must stay silent,
        // whatever it answers.
        std::vector<std::string> lines;
        // The usual document is at home at HOME and not on its way anywhere. Rows name these two
        // only where they differ.
        const char* origAt = "HOME";
        const char* origTo = nullptr;
    };
    const std::string kOnly = "FileInfoCompare::FileInfoRead on document ";
    // With the default tolerance of 60, times 1000 and 1060 agree and 1000 and 1061 do not, in
    // either direction; sizes must be equal. Zeros in the home copy make the site's copy current
    // (1104), while zeros in the site's copy do not (1109). Only the group of the file number
    // asked for counts (1111, 1112). A missing link is logged for 1115, but not for 1116, which is
    // on its way to SITEB. An unreadable text is logged with 0 for HOME's and 1 for SITEB's, and
    // the answer is no.
    const Case kCases[] = {
        {1101, nullptr, nullptr, "HOME", 0, true, {}},
        {1102, nullptr, nullptr, "home", 0, true, {}},
        {1103, nullptr, nullptr, "SITEB", 0, true, {}, nullptr},
        {1104, "(HOME) (0=0 0)", "(SITEB) (0=100 5)", "SITEB", 0, true, {}},
        {1105, "(HOME) (0=1000 5)", "(SITEB) (0=1060 5)", "SITEB", 0, true, {}},
        {1106, "(HOME) (0=1000 5)", "(SITEB) (0=1061 5)", "SITEB", 0, false, {}},
        {1107, "(HOME) (0=1061 5)", "(SITEB) (0=1000 5)", "SITEB", 0, false, {}},
        {1108, "(HOME) (0=1000 5)", "(SITEB) (0=1000 6)", "SITEB", 0, false, {}},
        {1109, "(HOME) (0=1000 5)", "(SITEB) (0=0 0)", "SITEB", 0, false, {}},
        {1110, "(HOME) (0=1000 5)", "(SITEB) (0=1000 0)", "SITEB", 0, false, {}},
        {1111, "(HOME) (0=1 1) (1=1000 5)", "(SITEB) (0=1 1) (1=1000 6)", "SITEB", 1, false, {}},
        {1112, "(HOME) (0=1 1) (1=1000 5)", "(SITEB) (0=2 2) (1=1000 5)", "SITEB", 1, true, {}},
        // The home copy's text sorts after the site's: the two are told apart by their names,
        // in any case.
        {1113, "(HOME) (0=0 0)", nullptr, "AAA", 0, true, {}, "home"},
        {1114, "(HOME) (0=1000 5)", nullptr, "AAA", 0, false, {}, "home"},
        {1115,
         "(HOME) (0=1000 5)",
         nullptr,
         "SITEB",
         0,
         false,
         {kOnly + "1115 with site SITEB found only 1 site link"}},
        {1116, "(HOME) (0=1000 5)", nullptr, "SITEB", 0, false, {}, "HOME", "SITEB"},
        {1117,
         nullptr,
         nullptr,
         "SITEB",
         0,
         false,
         {kOnly + "1117 with site SITEB found only 0 site link"}},
        {1118, "(HOME) (0=1000 5)", "", "SITEB", 0, false, {}},
        {1119,
         "( ) (0=1000 5)",
         "(SITEB) (0=1000 5)",
         "SITEB",
         0,
         false,
         {"FileInfoRead: ConvertDBInfoToReplFileInfo 0 failed"}},
        {1120,
         "(HOME) (0=1000 5)",
         "SITEB (0=1000 5)",
         "SITEB",
         0,
         false,
         {"FileInfoRead: ConvertDBInfoToReplFileInfo 1 failed"}},
    };
    for (const Case& c : kCases) {
        AddDocument({c.key, "RDOC", c.origAt, c.origTo});
        if (c.home != nullptr)
            AddSiteLink(c.key * 10 + 1, c.key, kHome, c.home);
        if (c.siteB != nullptr)
            AddSiteLink(c.key * 10 + 2, c.key, kSiteB, c.siteB);
    }
    // The AAA links are chosen so that mixing up the two copies flips both answers: taken as the
    // home copy, "100 5" would make 1113 not current, and "0 0" would make 1114 current.
    AddSiteLink(11133, 1113, kSiteAAA, "(AAA) (0=100 5)");
    AddSiteLink(11143, 1114, kSiteAAA, "(AAA) (0=0 0)");
    // The check on dbms_log.txt below depends on the database trace being switched on here.
    LogInAt("SITEB", "-D_DB_TRACE_=4");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        const size_t before = LogMessages(kFileInfoLogCode).size();
        // The size of the trace so far serves as the start of the search, so statements of earlier
        // cases do not count. Doc runs after this point, so reading the document must not touch
        // the link table either.
        const size_t traced = testsupport::ReadFile("dbms_log.txt").size();
        EXPECT_EQ(Replication().FileInfoCompare(Doc(c.key), c.n, W(c.site)), c.current);
        EXPECT_EQ(NewLines(before), c.lines);
        // At the home site nothing is read.
        if (c.key <= 1103) {
            EXPECT_EQ(testsupport::ReadFile("dbms_log.txt").find("XREF_ELEMENT", traced),
                      std::string::npos);
        }
    }
}

TEST_P(ReplicationFileInfo, TheTimeToleranceIsTheSessionsSettingOnceRead) {
    // The times differ by 1 in document 1201 and by 120 in document 1202, so the two comparisons
    // show whether the tolerance reported is also the one applied.
    AddLinkedDocument(1201, "(HOME) (0=1000 5)", "(SITEB) (0=1001 5)");
    AddLinkedDocument(1202, "(HOME) (0=1000 5)", "(SITEB) (0=1120 5)");
    struct Case {
        const char* setting; // null: not set
        int tolerance;
    };
    // Blanks around a number are accepted and 0 is a valid setting that demands equal times.
    // Empty, negative, partly numeric and too large settings fall back to 60.
    const Case kCases[] = {{nullptr, 60}, {"", 60},     {"-5", 60},
                           {"abc", 60},   {"12x", 60},  {"0", 0},
                           {"120", 120},  {" 30 ", 30}, {"99999999999", 60}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        LogInAt("SITEB");
        // The setting has to be in the session's environment before the first question about the
        // tolerance, because the session keeps the first answer.
        if (c.setting != nullptr)
            m_session->GetEnvironment().put(
                (std::string("REPL_FILETIME_DIFFERENCE=") + c.setting).c_str());
        EXPECT_EQ(Replication().GetFileTimeDifference(), c.tolerance);
        EXPECT_EQ(Replication().FileInfoCompare(Doc(1201), 0, u"SITEB"), c.tolerance >= 1);
        EXPECT_EQ(Replication().FileInfoCompare(Doc(1202), 0, u"SITEB"), c.tolerance >= 120);
        // A later change must have no effect: the tolerance was already read, so 500 is ignored
        // for the rest of this session.
        m_session->GetEnvironment().put("REPL_FILETIME_DIFFERENCE=500");
        EXPECT_EQ(Replication().GetFileTimeDifference(), c.tolerance);
        // Ends this session before the next case logs in; a session that lived on would keep its
        // tolerance.
        m_session.Release();
    }
}

TEST_P(ReplicationFileInfo, TheTraceMaskShowsTheTextsRead) {
    AddLinkedDocument(1301, "(HOME) (0=1000 5)", "(SITEB) (0=1000 5)");
    for (const bool traced : {false, true}) {
        // Both rounds do the same work and differ only in this option, so the additional lines
        // come from the mask alone.
        LogInAt("SITEB", traced ? "-D_QEL_TEST_=1" : "");
        const size_t before = LogMessages(kFileInfoLogCode).size();
        EXPECT_TRUE(Replication().IsFileInfoCurrentHere(Doc(1301), 0));
        // Both texts are fetched before either is converted, hence the two LONG_DESC lines ahead
        // of the two conversion lines.
        const std::vector<std::string> kTrace = {
            "FileInfoRead: LONG_DESC of site1:(HOME) (0=1000 5)",
            "FileInfoRead: LONG_DESC of site2:(SITEB) (0=1000 5)",
            "ConvertDBInfoToReplFileInfo input: (HOME) (0=1000 5)",
            "ConvertDBInfoToReplFileInfo input: (SITEB) (0=1000 5)"};
        EXPECT_EQ(NewLines(before), traced ? kTrace : std::vector<std::string>{});
        m_session.Release();
    }
}

// A child process made by fork before the test opens a connection; it talks with the test in
// single bytes and ends with its answer.
class Child {
public:
    // Forks at once and runs the body in the child, whose result becomes the exit code. The body
    // gets the child's own copy of this object. If a pipe or the fork fails, m_pid stays -1 and
    // Wait answers -1.
    template <class Body> explicit Child(Body body) {
        if (pipe(m_toChild) != 0 || pipe(m_toParent) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // Set before the body runs, since Send and Receive choose their pipe ends by it.
            m_child = true;
            // Leaves without running destructors or exit handlers, which belong to the test
            // process that was copied.
            _exit(body(*this));
        }
    }
    ~Child() {
        // Collects a child that the test did not wait for, for example after a failed assertion.
        // Wait resets m_pid, so a child is not waited for twice.
        if (m_pid > 0 && !m_child)
            Wait();
        for (const int fd : {m_toChild[0], m_toChild[1], m_toParent[0], m_toParent[1]})
            if (fd >= 0)
                close(fd);
    }
    void Send(char c) {
        // The child writes to the parent's pipe and the parent to the child's. A failed write is
        // not reported here; the other side notices it as a 0 from Receive.
        const ssize_t written = write(m_child ? m_toParent[1] : m_toChild[1], &c, 1);
        (void)written;
    }
    // The next byte of the other, or 0 when none came within a minute.
    char Receive() {
        pollfd fd{m_child ? m_toChild[0] : m_toParent[0], POLLIN, 0};
        char c = 0;
        // The time limit is what ends the waiting when the other process is gone: both processes
        // keep all four pipe ends open, so no end of file arrives. The read follows only when poll
        // reports the descriptor ready.
        if (poll(&fd, 1, 60000) != 1 || read(fd.fd, &c, 1) != 1)
            return 0;
        return c;
    }
    // The exit code, -1 when it did not end normally.
    int Wait() {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        // From here on there is no child to wait for: a second call gives -1 and the destructor
        // skips its wait.
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // The child's process id in the parent, 0 in the child itself, and -1 when there is none or it
    // has been collected.
    pid_t m_pid = -1;
    bool m_child = false;
    int m_toChild[2] = {-1, -1};
    int m_toParent[2] = {-1, -1};
};

TEST_P(ReplicationFileInfo, TwoProcessesWritingOneSiteLinkLeaveTheFirstWholeText) {
    // Each writer reads the link ('r'), then writes its own table ('w'): 0 written, 1 refused.
    const auto writer = [this](const char* folder, std::uint32_t size) {
        // The folder and size are captured by value because the outer call has returned before the
        // body runs.
        return [this, folder, size](Child& self) {
            // Holds the child back until the test has stored document 1401. The codes 10 to 13
            // tell which step went wrong, apart from the answers 0 and 1.
            if (self.Receive() != 'r')
                return 10;
            // The working directory changes for this process only. Each writer thus has its own
            // errlog.err, which the test reads at the end.
            std::filesystem::create_directory(folder);
            std::filesystem::current_path(folder);
            CComPtr<CVANTRELUser> session = Session(m_made.ini_file, "-DLOCATION=SITEB");
            if (Login(*session, "demo", m_made.demo_password) != 0)
                return 11;
            CComPtr<IRecordBuffer> document = testsupport::StoredRecord(
                *session, session->GetFolderByName("Folder_All_Document"), 1401);
            ReplicationInfo& replication = *session->GetReplicationInfo();
            CComPtr<IRecordBuffer> link;
            if (document == nullptr || !replication.GetXrefRecBufFileInfo(document, link))
                return 12;
            // Sent only after the link has been read, so the test knows that this writer has seen
            // the old text.
            self.Send('r');
            if (self.Receive() != 'w')
                return 13;
            ReplFileInfo table;
            table.entries[0] = {u"", size, 1231936000};
            return replication.FileInfoUpdate(document, table) ? 0 : 1;
        };
    };
    // Both children exist before the document does, and they wait for their 'r' before they look
    // for it.
    Child first(writer("first", 111));
    Child second(writer("second", 222));
    AddLinkedDocument(1401, "(HOME) (0=1231936000 111)", "(SITEB) (0=1 1)");
    // Both writers must have read "(SITEB) (0=1 1)" before either may write; otherwise the second
    // would simply start from the first one's text and no conflict would arise.
    for (Child* child : {&first, &second}) {
        child->Send('r');
        ASSERT_EQ(child->Receive(), 'r');
    }
    // The first writer has finished before the second is told to write. That fixes the winner: the
    // second meets a link changed since its reading and must be refused.
    first.Send('w');
    EXPECT_EQ(first.Wait(), 0);
    second.Send('w');
    EXPECT_EQ(second.Wait(), 1);
    // The size 111 shows that the second writer's 222 did not get in, neither as a whole nor in
    // part.
    EXPECT_EQ(Rows("SELECT LONG_DESC FROM XREF_ELEMENT WHERE QELKEY = 14012"),
              "(SITEB) (0=1231936000 111) (1=0 0) (2=0 0) (3=0 0) (4=0 0) (5=0 0) (6=0 0) "
              "(7=0 0) (8=0 0) (9=0 0)");
    // The winner must log nothing under this code; the refusal belongs in the second writer's log
    // alone.
    EXPECT_EQ(testsupport::LinesWithCode("first/errlog.err", kFileInfoLogCode), 0);
    const std::string loser = testsupport::ReadFile("second/errlog.err");
    EXPECT_NE(loser.find("FileInfoUpdate: Could not update Replication File Information"),
              std::string::npos)
        << loser;
}

} // namespace
