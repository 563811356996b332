// The replication functions on both personalities, against the session's replication state at
// the site SITEB: the state of documents in its four forms, records collected so that one query
// serves them, and the next site on a route of three sites (SITEC, SITEB, HOME), with the 1222
// lines of the calls that cannot be answered.
#include "script/subst_replication.h"

#include "jobs/replication_on_database.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using repltest::A;

// Two links whose texts end alike, here in 5, are expected to give state 2; with kOldB, which ends
// in 6, the tests expect 3 or 4.
constexpr const char* kCurrentHome = "(HOME) (0=1000 5)";
constexpr const char* kCurrentB = "(SITEB) (0=1000 5)";
constexpr const char* kOldB = "(SITEB) (0=1000 6)";

class ReplicationCalls : public repltest::ReplicationOnDatabase {
protected:
    void SetUp() override {
        ReplicationOnDatabase::SetUp();
        // The third argument chains the sites, SITEC to SITEB and SITEB to HOME. ISLAND names no
        // other site and is named by none, so no route reaches it.
        AddSite(601, "HOME", nullptr);
        AddSite(602, "SITEB", "HOME");
        AddSite(603, "SITEC", "SITEB");
        AddSite(604, "ISLAND", nullptr);
        // At home here; not replicated here (no file); current; out of date (three of them, the
        // second queued for this site).
        AddDocument({2001, "RDOC", "SITEB", nullptr});
        AddDocument({2010, "RDOC", "HOME", nullptr});
        // The link keys stay distinct because the document's key is multiplied by 10 first: 2015
        // gives 20151 and 20152.
        for (const int key : {2015, 2201, 2202, 2203}) {
            AddDocument({key, "RDOC", "HOME", nullptr});
            WriteDocumentFile(key);
            AddSiteLink(key * 10 + 1, key, 601, kCurrentHome);
            AddSiteLink(key * 10 + 2, key, 602, key == 2015 ? kCurrentB : kOldB);
        }
        // This row alone sets 2202 apart from 2201 and 2203, whose links carry the same texts: it
        // is expected as state 3, the other two as 4.
        AddQueueRow(3202, 2202, 16, nullptr, "SITEB", 0);
        LogInAt("SITEB", "-D_DB_TRACE_=4");
        AddTypes({DocType("RDOC", {{"REPLICATE0", "true"}})}, {});
    }
    // The text substituted for the document (0: a context without a record).
    std::string On(int key, const std::string& text) {
        // The context is new for each call, so what ReplStateCollect gathers must outlive it to
        // serve a later call. The "(none)" below tells a missing result from an empty text.
        VTL_DB_WD context;
        context.setCU(m_session.p);
        if (key != 0)
            context.setIRecordBuffer(Doc(key));
        return m_session->GetSubstFuncListNormal()
            .Substitute(&context, text.c_str())
            .value_or("(none)");
    }
    // Gives the 1222 lines added since the previous call and moves m_linesSeen past them. The log
    // may only grow between two calls: a shorter one would put the start of the copied range
    // beyond its end.
    std::vector<std::string> NewSiteLines() {
        std::vector<std::string> lines = testsupport::LogMessages(1222);
        std::vector<std::string> fresh(lines.begin() + static_cast<long>(m_linesSeen), lines.end());
        m_linesSeen = lines.size();
        return fresh;
    }
    // The key lists of the replicator queue's reads in the database trace, in order.
    static std::vector<std::string> QueueKeyLists() {
        // Each list is cut from behind the opening bracket up to the next closing one, so
        // "FKQELKEY IN (2201,2202)" would give "2201,2202". Repeated reads are kept.
        const std::string trace = testsupport::ReadFile("dbms_log.txt");
        std::vector<std::string> lists;
        static const std::string kIn = "FKQELKEY IN (";
        for (size_t at = trace.find(kIn); at != std::string::npos; at = trace.find(kIn, at + 1))
            lists.push_back(trace.substr(at + kIn.size(), trace.find(')', at) - at - kIn.size()));
        return lists;
    }

    size_t m_linesSeen = 0;
};

INSTANTIATE_TEST_SUITE_P(Personalities, ReplicationCalls, testing::Bool(),
                         repltest::PersonalityName);

TEST_P(ReplicationCalls, TheStateOfTheRecordInItsFourForms) {
    struct Case {
        int key;
        int state;
    };
    // State 3 is left to the collecting test, which gets it from the queued document 2202.
    for (const Case& c : {Case{2001, 0}, Case{2010, 1}, Case{2015, 2}, Case{2203, 4}}) {
        SCOPED_TRACE(c.key);
        const std::string n = std::to_string(c.state);
        std::u16string display;
        // The expected display text is asked for here, so the test depends on no wording. It must
        // not be empty, or the forms that fall back to it would also pass if the call inserted
        // nothing.
        Replication().GetReplStateText(Doc(c.key), display);
        ASSERT_FALSE(display.empty());
        const std::string text = A(display);
        struct Form {
            const char* call;
            std::string want;
        };
        // Case and blanks around the colon do not matter, and "identity" counts as "id". For
        // document 2203 the calls must give 4, ReplState4.ico and #TxRepl404, which stays a text
        // id in the result.
        const Form kForms[] = {
            {"#(ReplState:id)|#(replstate : ID)|#(ReplState:identity)", n + "|" + n + "|" + n},
            {"#(ReplState:icon)|#(REPLSTATE: Icon)",
             "ReplState" + n + ".ico|ReplState" + n + ".ico"},
            {"#(ReplState:utex)", "#TxRepl40" + n},
            // Any other word, no colon, or no parentheses: the display text.
            {"#(ReplState)|#(ReplState:other)|#(ReplState id)", text + "|" + text + "|" + text},
            {"#ReplState:id.", text + ":id."},
        };
        for (const Form& f : kForms)
            EXPECT_EQ(On(c.key, f.call), f.want) << f.call;
        EXPECT_EQ(On(c.key, "#(ReplState:id)"),
                  std::to_string(Replication().GetReplState(Doc(c.key))));
    }
    // Without a record the calls are not taken.
    EXPECT_EQ(On(0, "[#(ReplState:id)][#(ReplStateCollect)]#ReplState"), "[][]#ReplState");
}

TEST_P(ReplicationCalls, CollectedRecordsAreAskedForInOneQuery) {
    for (const int key : {2201, 2202})
        EXPECT_EQ(On(key, "[#(ReplStateCollect)]"), "[]") << key;
    EXPECT_EQ(On(2203, "[#ReplStateCollect]"), "[]");
    EXPECT_EQ(On(2201, "#(ReplState:id)"), "4");
    EXPECT_EQ(On(2202, "#(ReplState:id)"), "3");
    EXPECT_EQ(On(2203, "#(ReplState:id)"), "4");
    // Each read names the asked document first and then all three collected ones, so its key
    // appears twice: 2202 gives "2202,2201,2202,2203". An answer does not empty the collection.
    EXPECT_EQ(QueueKeyLists(),
              (std::vector<std::string>{"2201,2201,2202,2203", "2202,2201,2202,2203",
                                        "2203,2201,2202,2203"}));
}

TEST_P(ReplicationCalls, TheNextSiteOnTheRoute) {
    m_session->GetEnvironment().put("TARGET=home");
    struct Case {
        const char* text;
        const char* want;
        std::vector<std::string> lines; // the calls' own 1222 lines
    };
    // The route works both ways: SITEC to HOME and HOME to SITEC both give SITEB. $(NOSUCH) yields
    // nothing and so fails like a missing first argument. Refused calls insert an empty text, but
    // the one without its closing bracket stays as written.
    const Case kCases[] = {
        {"#(ReplNextRelaySite SITEC HOME)", "SITEB", {}},
        {"#(ReplNextRelaySite: home sitec)", "SITEB", {}},
        {"#(ReplNextRelaySite SITEB SITEC)|#(ReplNextRelaySite $(LOCATION) $(TARGET))",
         "SITEC|HOME",
         {}},
        {"#(ReplNextRelaySite SITEC SITEC)", "SITEC", {}},
        {"[#(ReplNextRelaySite SITEC)]",
         "[]",
         {"ReplNextRelaySite could not retrieve target site id"}},
        {"[#(ReplNextRelaySite )][#(ReplNextRelaySite $(NOSUCH))]",
         "[][]",
         {"ReplNextRelaySite could not retrieve current site id",
          "ReplNextRelaySite could not retrieve current site id"}},
        {"[#(ReplNextRelaySite SITEC NOWHERE)]",
         "[]",
         {"ReplNextRelaySite could not find a way from SITEC to NOWHERE"}},
        {"[#(ReplNextRelaySite SITEC ISLAND)]",
         "[]",
         {"ReplNextRelaySite could not find a way from SITEC to ISLAND"}},
        {"#(ReplNextRelaySite SITEC HOME",
         "#(ReplNextRelaySite SITEC HOME",
         {"ReplNextRelaySite needs closing brackets to evaluate it's arguments"}},
    };
    for (const Case& c : kCases) {
        // Discards what was logged before this case, so that the next call returns this case's
        // lines alone.
        NewSiteLines();
        EXPECT_EQ(On(0, c.text), c.want) << c.text;
        const std::vector<std::string> lines = NewSiteLines();
        std::vector<std::string> own;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(own),
                     [](const std::string& line) {
                         return line.find("ReplNextRelaySite") != std::string::npos;
                     });
        // A mismatch must end the test here, since the loop below uses the index of own for
        // c.lines too.
        ASSERT_EQ(own.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < own.size(); ++i)
            EXPECT_NE(own[i].find(c.lines[i]), std::string::npos) << own[i];
    }
}

} // namespace
