// The sites of replication on both personalities: the key of a site and of the own site (also as
// the login exports it), publishers and their caches, the routes through the site tree and the
// next site on the way between two sites, with the lines of unknown sites and of a publisher
// chain that comes back to itself.
#include "replication_on_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using repltest::A;
using repltest::W;
using testsupport::LogMessages;

constexpr int kSiteLogCode = 1222;

class ReplicationSites : public repltest::ReplicationOnDatabase {
protected:
    // The tree ROOT <- A <- B and ROOT <- C; M lies below A but Folder_All_Location does not show
    // it; P and Q publish to each other.
    void AddExampleSites() {
        AddSite(501, "ROOT", "");
        AddSite(502, "A", "ROOT");
        AddSite(503, "B", "A");
        AddSite(504, "C", "ROOT");
        AddSite(505, "M", "A");
        AddSite(506, "P", "Q");
        AddSite(507, "Q", "P");
        Run("CREATE VIEW SHOWN_SITES AS SELECT QELKEY, IDENT, PUBLISHER FROM LOCATION "
            "WHERE IDENT <> 'M'");
    }
    // Folder_All_Location shows the sites of SHOWN_SITES.
    void HideSiteM() {
        AddTypes({}, {});
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
            return testsupport::SetComponentAttributes(configuration, "/QEL:vuv",
                                                       "Folders/Folder_All_Location",
                                                       {{"DBVIEW", "SHOWN_SITES"}});
        }));
        delete m_session->GetObjectModel();
        new CObjectModel(m_session.p);
    }
    std::string Route(const char* site) {
        std::vector<std::u16string> route{u"unchanged"};
        const HRESULT hr = Replication().GetSiteRoute(W(site), route);
        std::string text = SUCCEEDED(hr) ? "" : "failed:";
        for (const std::u16string& step : route)
            text += (text.empty() || text.back() == ':' ? "" : " ") + A(step);
        return text;
    }
    // The number of the database trace's reads of the sites whose criterion names the site.
    static int SiteReads(const std::string& site) {
        const std::string trace = testsupport::ReadFile("dbms_log.txt");
        const std::string criterion = "IDENT='" + site + "'";
        int count = 0;
        for (size_t at = trace.find(criterion); at != std::string::npos;
             at = trace.find(criterion, at + 1))
            ++count;
        return count;
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, ReplicationSites, testing::Bool(),
                         repltest::PersonalityName);

TEST_P(ReplicationSites, RoutesAndNextRelaySitesOfTheSiteTree) {
    AddExampleSites();
    LogInAt("B");
    HideSiteM();
    struct Case {
        const char* from;
        const char* to;
        const char* next; // null: no route
        std::vector<std::string> lines;
    };
    const std::string kMissingM = "Did not find site M in location table";
    const Case kNext[] = {
        {"B", "C", "A", {}},
        {"A", "B", "B", {}},
        {"ROOT", "B", "A", {}},
        {"B", "B", "B", {}},
        {"C", "B", "ROOT", {}},
        {"b", "root", "A", {}},
        // M's publisher is not known: its route ends at M.
        {"ROOT", "M", nullptr, {kMissingM, "Site ROOT has no route to site M"}},
        {"M", "B", nullptr, {kMissingM, "Site M has no route to site B"}},
        {"B",
         "X",
         nullptr,
         {"GetSiteQelkey: Cannot retrieve qelkey of site X", "Site B has no route to site X"}},
        {"X",
         "ROOT",
         nullptr,
         {"GetSiteQelkey: Cannot retrieve qelkey of site X", "Site X has no route to site ROOT"}},
        {"",
         "B",
         nullptr,
         {"GetSiteQelkey: Cannot retrieve qelkey of site ", "Site  has no route to site B"}},
    };
    for (const Case& c : kNext) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const size_t before = LogMessages(kSiteLogCode).size();
        std::u16string next = u"unchanged";
        const HRESULT hr = Replication().GetNextRelaySite(W(c.from), W(c.to), next);
        EXPECT_EQ(SUCCEEDED(hr), c.next != nullptr);
        EXPECT_EQ(A(next), c.next ? c.next : "unchanged");
        const std::vector<std::string> lines = LogMessages(kSiteLogCode);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
                  c.lines);
    }

    struct RouteCase {
        const char* site;
        const char* route;
        std::vector<std::string> lines;
    };
    const RouteCase kRoutes[] = {
        {"B", "B A ROOT", {}},
        {"c", "c ROOT", {}},
        {"ROOT", "ROOT", {}},
        {"M", "M", {kMissingM}},
        {"X", "failed:", {"GetSiteQelkey: Cannot retrieve qelkey of site X"}},
        {"P", "P Q", {"GetSiteRoute: the publishers of site P return to site P"}},
        {"Q", "Q P", {"GetSiteRoute: the publishers of site Q return to site Q"}},
    };
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(c.site);
        const size_t before = LogMessages(kSiteLogCode).size();
        EXPECT_EQ(Route(c.site), c.route);
        const std::vector<std::string> lines = LogMessages(kSiteLogCode);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
                  c.lines);
    }
}

TEST_P(ReplicationSites, SiteKeysAndPublishersAreKeptAsTheirCachesSay) {
    AddExampleSites();
    AddSite(508, "O'HARA", "ROOT");
    LogInAt("Q", "-D_DB_TRACE_=4");
    std::u16string key;
    // A name with a quote is one literal; the key cache ignores case.
    ASSERT_EQ(Replication().GetSiteQelkey(u"o'hara", key), S_OK);
    EXPECT_EQ(A(key), "508");
    ASSERT_EQ(Replication().GetSiteQelkey(u"a", key), S_OK);
    EXPECT_EQ(A(key), "502");
    Run("DELETE FROM LOCATION WHERE IDENT = 'A'");
    key.clear();
    EXPECT_EQ(Replication().GetSiteQelkey(u"A", key), S_OK);
    EXPECT_EQ(A(key), "502");
    EXPECT_EQ(SiteReads("A"), 0) << "the upper-case name was never read";
    EXPECT_EQ(SiteReads("a"), 1);

    // The publisher cache holds names as written; a root's blank publisher is read each time.
    std::u16string publisher;
    Replication().GetSitePublisher(u"B", publisher);
    EXPECT_EQ(A(publisher), "A");
    Replication().GetSitePublisher(u"B", publisher);
    Replication().GetSitePublisher(u"b", publisher);
    EXPECT_EQ(A(publisher), "A");
    EXPECT_EQ(SiteReads("B"), 1);
    EXPECT_EQ(SiteReads("b"), 1);
    for (int i = 0; i < 2; ++i) {
        publisher = u"unchanged";
        Replication().GetSitePublisher(u"ROOT", publisher);
        EXPECT_EQ(A(publisher), "");
    }
    EXPECT_EQ(SiteReads("ROOT"), 2);
    // Two records of one site: the first counts.
    AddSite(509, "TWIN", "A");
    AddSite(510, "TWIN", "C");
    ASSERT_EQ(Replication().GetSiteQelkey(u"TWIN", key), S_OK);
    EXPECT_EQ(A(key), "509");
    Replication().GetSitePublisher(u"TWIN", publisher);
    EXPECT_EQ(A(publisher), "A");
}

TEST_P(ReplicationSites, TheLoginExportsTheOwnSitesKeyReadOnly) {
    AddExampleSites();
    struct Case {
        const char* location;
        const char* key;
    };
    const Case kCases[] = {{"B", "503"}, {"root", "501"}, {"", ""}, {"NOWHERE", ""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.location);
        LogInAt(c.location);
        EXPECT_EQ(m_session->GetEnvironment().get("LOCATION_QELKEY").value_or("(unset)"), c.key);
        EXPECT_EQ(m_session->GetEnvironment().isReadonly("LOCATION_QELKEY"), 1);
        EXPECT_EQ(m_session->GetEnvironment().isExport("LOCATION_QELKEY"), 1);
        EXPECT_EQ(m_session->SetEnv(CComBSTR(u"LOCATION_QELKEY"), CComBSTR(u"1")), E_FAIL);
        EXPECT_EQ(A(Replication().GetLocationKey()), c.key);
        m_session.Release();
    }
    // The key is read after the configuration and before the journal's starting point.
    LogInAt("C", "-D_DB_TRACE_=-1");
    const std::string trace = testsupport::ReadFile("dbms_log.txt");
    const size_t read = trace.find("IDENT='C'");
    EXPECT_LT(trace.find("Finished reading from Database"), read);
    EXPECT_NE(read, std::string::npos);
    EXPECT_NE(trace.find("FROM DML_LOG", read), std::string::npos);
}

} // namespace
