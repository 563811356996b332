// The replication state of documents at the site SITEB on both personalities: every state from
// documents, their files, types, site links and queue rows; the record tests it is made of; its
// texts; the record groups that let one query serve a view's documents; and the replication
// predicates of conditions over the same documents.
#include "replication_on_database.h"
#include "script/evaluate_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using repltest::A;
using repltest::W;

// These keys tie AddSite to the site links AddDocs writes. HOME is the root, with SITEB and SITEC
// publishing from it, so SITEB holds copies of what is at home at HOME.
constexpr int kHome = 601;
constexpr int kSiteB = 602;
constexpr int kSiteC = 603;
// The current link texts of HOME and SITEB agree after the site name, and kOldB differs from them
// only in its last number, 6 instead of 5. Table rows with kCurrentHome and kCurrentB can reach
// state 2, those with kOldB end at 3 or 4.
constexpr const char* kCurrentHome = "(HOME) (0=1000 5)";
constexpr const char* kCurrentB = "(SITEB) (0=1000 5)";
constexpr const char* kOldB = "(SITEB) (0=1000 6)";

// A document, its file and its site links, and its state at SITEB.
struct StateDoc {
    // Also the base of the link keys in AddDocs, so document keys must differ within a test.
    int key;
    const char* fileType;
    // Null stands for a document without a home site. The table holds it in both cases, as the
    // comparison with the own site ignores case.
    const char* origAt;
    const char* origTo;
    const char* entityType;
    bool file;
    const char* home; // HOME's link text, null: no link
    const char* own;  // SITEB's link text, null: no link
    // What GetReplState has to answer at SITEB. Tests that never compare it, such as the one on
    // types and exclusions, fill in 0.
    int state;
};

class ReplicationState : public repltest::ReplicationOnDatabase {
protected:
    // Runs before each test body, so the three sites are there before any LogInWithTypes, which
    // can then log in at SITEB.
    void SetUp() override {
        ReplicationOnDatabase::SetUp();
        AddSite(kHome, "HOME", "");
        AddSite(kSiteB, "SITEB", "HOME");
        AddSite(kSiteC, "SITEC", "HOME");
    }
    // Link keys are derived from the document key: 2015 gets 20151 for HOME and 20152 for SITEB.
    // The last digit keeps the two links of one document apart, and ten times the key leaves room
    // for them before the next document.
    void AddDocs(const std::vector<StateDoc>& docs) {
        for (const StateDoc& d : docs) {
            AddDocument({d.key, d.fileType, d.origAt, d.origTo, d.entityType});
            if (d.file)
                WriteDocumentFile(d.key);
            // Null and an empty text are different cases here: null writes no link row, while ""
            // writes a row with an empty text. Document 2011 has no own link and expects 1; 2029
            // has an empty one and expects 4.
            if (d.home != nullptr)
                AddSiteLink(d.key * 10 + 1, d.key, kHome, d.home);
            // The same rule holds for the own link. Testing for an empty text instead would drop
            // the rows 2029 and 2030 need.
            if (d.own != nullptr)
                AddSiteLink(d.key * 10 + 2, d.key, kSiteB, d.own);
        }
    }
    // The session at the site with the test's types.
    void LogInWithTypes(const std::string& location, const std::string& options = "") {
        LogInAt(location, options);
        // The types differ in one point each. RDOCX shows that "TRUEX" still counts as true, RNONE
        // has no attribute at all, and RLIST, RLONG, RLOWER and RSHORT vary how the excluded sites
        // are written: between dots, without dots, in lower case, and as two bare letters. The
        // entity types come second and can switch off what the file type allows, as ENT.FALSE does
        // for RDOC.
        AddTypes(
            {
                DocType("RDOC", {{"REPLICATE0", "true"}}),
                DocType("RDOCX", {{"REPLICATE0", "TRUEX"}}),
                DocType("RDOCF", {{"REPLICATE0", "FALSE"}}),
                DocType("RNONE"),
                DocType("RLIST",
                        {{"REPLICATE0", "TRUE"}, {"ExcludeSiteForReplicate0", ".SITEA.SITEB."}}),
                DocType("RLONG", {{"REPLICATE0", "TRUE"}, {"ExcludeSiteForReplicate0", "SITEB"}}),
                DocType("RLOWER",
                        {{"REPLICATE0", "TRUE"}, {"ExcludeSiteForReplicate0", ".siteb."}}),
                DocType("RSHORT", {{"REPLICATE0", "TRUE"}, {"ExcludeSiteForReplicate0", "AB"}}),
            },
            {
                {"ENT.FALSE", {{"REPLICATE0", "FALSE"}}},
                {"ENT.TRUE", {{"REPLICATE0", "true"}}},
            });
    }
    // The key lists of the queue's reads in the database trace, in order.
    static std::vector<std::string> QueueKeyLists() {
        // Reads the whole trace file, so the session must have been started with the trace option,
        // as both callers do with -D_DB_TRACE_=4.
        const std::string trace = testsupport::ReadFile("dbms_log.txt");
        std::vector<std::string> lists;
        static const std::string kIn = "FKQELKEY IN (";
        // The text from behind the opening bracket up to the next closing one is one list:
        // "FKQELKEY IN (2204,2204)" gives "2204,2204". The search goes on one character after the
        // last hit, which keeps the lists in the order of the trace.
        for (size_t at = trace.find(kIn); at != std::string::npos; at = trace.find(kIn, at + 1))
            lists.push_back(trace.substr(at + kIn.size(), trace.find(')', at) - at - kIn.size()));
        return lists;
    }
};

// testing::Bool() runs every test of the suite twice, with false and with true, and the
// expectations are the same for both.
INSTANTIATE_TEST_SUITE_P(Personalities, ReplicationState, testing::Bool(),
                         repltest::PersonalityName);

// The order matters at the top: WithoutAnOwnSiteNoDocumentIsAtHome takes the first two entries by
// index and asks for them as 2001 and 2002. The state 3 of 2023, 2024 and 2025 holds only with the
// queue rows the first test adds; without them these documents are as out of date as 2022.
const std::vector<StateDoc> kStateDocs = {
    // At home here: the site is its home, or it has no home and is not moving.
    {2001, "RDOC", "SITEB", nullptr, "QEL.DOC", true, nullptr, kCurrentB, 0},
    {2002, "RDOC", nullptr, nullptr, "QEL.DOC", true, nullptr, nullptr, 0},
    {2003, "RDOC", "siteb", nullptr, "QEL.DOC", false, nullptr, nullptr, 0},
    // Not replicated here: no file, no own site link, types that do not replicate, excluded.
    {2010, "RDOC", "HOME", nullptr, "QEL.DOC", false, kCurrentHome, kCurrentB, 1},
    {2011, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, nullptr, 1},
    {2012, "RDOCF", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kCurrentB, 1},
    {2014, "RNONE", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kCurrentB, 1},
    {2016, "RDOC", "HOME", nullptr, "ENT.FALSE", true, kCurrentHome, kCurrentB, 1},
    {2018, "RLIST", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kCurrentB, 1},
    {2031, "RDOC", "HOME", "SITEB", "QEL.DOC", true, kCurrentHome, nullptr, 1},
    // Current.
    {2015, "RDOCX", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kCurrentB, 2},
    {2017, "RDOC", "HOME", nullptr, "ENT.TRUE", true, kCurrentHome, kCurrentB, 2},
    {2019, "RLONG", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kCurrentB, 2},
    {2020, "RLOWER", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kCurrentB, 2},
    {2004, "RDOC", "HOME", "SITEC", "QEL.DOC", true, kCurrentHome, kCurrentB, 2},
    // On its way here: moving here (FILE_ORIG_TO makes even a type without REPLICATE0 replicate
    // its main file), or queued for this site.
    {2013, "RDOCF", "HOME", "SITEB", "QEL.DOC", true, kCurrentHome, kCurrentB, 3},
    {2021, "RDOC", "HOME", "siteb", "QEL.DOC", true, kCurrentHome, kOldB, 3},
    {2023, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 3},
    {2024, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 3},
    {2025, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 3},
    // Out of date, nothing queued for this site and file.
    {2022, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
    {2026, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
    {2027, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
    {2028, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
    // The own link without a text yet: linked, never current.
    {2029, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, "", 4},
    {2030, "RDOC", "HOME", nullptr, "QEL.DOC", true, nullptr, "", 4},
};

// The first test that covers the whole table. Documents 2022 to 2028 are alike in the table, so
// the difference between states 3 and 4 among them comes from the queue rows alone.
TEST_P(ReplicationState, EveryStateFromDocumentsLinksAndQueue) {
    AddDocs(kStateDocs);
    // The second argument is the document and decides the match; the first is only the row's own
    // key. With 16 the site that counts is the fifth argument, here SITEB, so 2023 is on its way.
    AddQueueRow(3023, 2023, 16, nullptr, "SITEB", 0);
    // With 8, and with 4 in the next row, it is the fourth argument that counts. That makes 2024
    // state 3 although SITEC stands behind it, and "siteb" matches in spite of its case.
    AddQueueRow(3024, 2024, 8, "SITEB", "SITEC", 0);
    AddQueueRow(3025, 2025, 4, "siteb", nullptr, 0);
    // The counterpart to 2024: the same two sites, but with 16 the row is for SITEC, so 2026 stays
    // at 4.
    AddQueueRow(3026, 2026, 16, "SITEB", "SITEC", 0);
    // The last argument is the file number. A row for file 1 says nothing about the main file, so
    // 2027 stays at 4.
    AddQueueRow(3027, 2027, 16, nullptr, "SITEB", 1);
    // The row's own key equals document 2028 while its document is 9999. State 4 for 2028 shows
    // that the two keys are not mixed up.
    AddQueueRow(2028, 9999, 16, nullptr, "SITEB", 0);
    LogInWithTypes("SITEB");
    // Taken after the login, so that whatever the login writes is not counted against
    // GetReplState. Sorting by key makes the two texts comparable as strings.
    const std::string stored = Rows("SELECT * FROM XREF_ELEMENT ORDER BY QELKEY") +
                               Rows("SELECT * FROM REPLICATOR_QUEUE ORDER BY QELKEY");
    // Asked twice, the answers stay and nothing is written.
    for (int round = 0; round < 2; ++round) {
        for (const StateDoc& d : kStateDocs) {
            SCOPED_TRACE(d.key);
            EXPECT_EQ(Replication().GetReplState(Doc(d.key)), d.state);
        }
    }
    EXPECT_EQ(Rows("SELECT * FROM XREF_ELEMENT ORDER BY QELKEY") +
                  Rows("SELECT * FROM REPLICATOR_QUEUE ORDER BY QELKEY"),
              stored);
    // A missing record is answered like a document that is not replicated here, not with an error.
    EXPECT_EQ(Replication().GetReplState(nullptr), 1);
}

// The same two documents expect 0 at SITEB: 2001 because SITEB is its home, 2002 because it has no
// home and is not moving. With a blank own site neither rule may apply, so a blank home must not
// be taken for a match with a blank site.
TEST_P(ReplicationState, WithoutAnOwnSiteNoDocumentIsAtHome) {
    AddDocs({kStateDocs[0], kStateDocs[1]});
    LogInWithTypes("");
    for (const int key : {2001, 2002})
        EXPECT_EQ(Replication().GetReplState(Doc(key)), 1) << key;
}

TEST_P(ReplicationState, EachStateHasItsTextIconAndTextKey) {
    AddDocs(kStateDocs);
    LogInWithTypes("SITEB");
    struct Case {
        int key;
        const char* text;
    };
    // One document for each state from 0 to 4, in that order. No queue rows are added here, so
    // state 3 needs 2013, which gets it from FILE_ORIG_TO; 2023 would answer 4.
    const Case kCases[] = {{2001, "Original an diesem Standort"},
                           {2010, "Nicht an diesen Standort repliziert"},
                           {2015, "Kopie an diesem Standort aktuell"},
                           {2013, "Unterwegs zu diesem Standort"},
                           {2022, "Kopie an diesem Standort veraltet"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        // The icon and text key are built from the number GetReplState returns: 2015 gives 2,
        // hence "ReplState2.ico" and "#TxRepl402". The fixed text in the table then ties that
        // number to its meaning.
        const std::string state = std::to_string(Replication().GetReplState(Doc(c.key)));
        std::u16string text = u"unchanged";
        std::u16string icon;
        std::u16string textKey;
        Replication().GetReplStateText(Doc(c.key), text);
        Replication().GetReplStateIcon(Doc(c.key), icon);
        Replication().GetReplStateTextKey(Doc(c.key), textKey);
        EXPECT_EQ(A(icon), "ReplState" + state + ".ico");
        EXPECT_EQ(A(textKey), "#TxRepl40" + state);
        // The display text is the key's text in the session's dictionary (a test session's
        // dictionary lies beside its ini file); the shipped dictionary holds it.
        EXPECT_EQ(A(text), m_session->GetUtexText(A(textKey).c_str()));
        EXPECT_EQ(CVANTRELUser::Create()->GetUtexText(A(textKey).c_str()), c.text);
    }
}

TEST_P(ReplicationState, TypesDecideWhatIsReplicatedAndWhichSitesAreExcluded) {
    // No files and no links, because the questions asked here depend only on the types,
    // FILE_ORIG_TO and the site asked for.
    AddDocs({
        {2101, "RDOC", "HOME", nullptr, "QEL.DOC", false, nullptr, nullptr, 0},
        {2102, "RDOCX", "HOME", nullptr, "ENT.TRUE", false, nullptr, nullptr, 0},
        {2103, "RDOC", "HOME", nullptr, "ENT.FALSE", false, nullptr, nullptr, 0},
        {2104, "RDOCF", "HOME", nullptr, "QEL.DOC", false, nullptr, nullptr, 0},
        {2105, "RDOCF", "HOME", "SITEC", "QEL.DOC", false, nullptr, nullptr, 0},
        {2106, "RNONE", "HOME", "SITEC", "ENT.FALSE", false, nullptr, nullptr, 0},
        {2107, "RLIST", "HOME", nullptr, "QEL.DOC", false, nullptr, nullptr, 0},
        {2108, "RLONG", "HOME", nullptr, "QEL.DOC", false, nullptr, nullptr, 0},
        {2109, "RLOWER", "HOME", nullptr, "QEL.DOC", false, nullptr, nullptr, 0},
        {2110, "RSHORT", "HOME", nullptr, "QEL.DOC", false, nullptr, nullptr, 0},
        {2111, nullptr, "HOME", nullptr, "QEL.DOC", false, nullptr, nullptr, 0},
    });
    LogInWithTypes("SITEB");
    struct Replicable {
        int key;
        bool file0;
        bool file1;
    };
    // FILE_ORIG_TO makes the main file replicable whatever the types say.
    const Replicable kReplicable[] = {
        {2101, true, false}, {2102, true, false}, {2103, false, false}, {2104, false, false},
        {2105, true, false}, {2106, true, false}, {2111, false, false}};
    // Entity type and file type both have a say: 2103 fails through ENT.FALSE although RDOC
    // replicates. REPLICATE0 and FILE_ORIG_TO speak for file 0 only, so file 1 is false in every
    // row.
    for (const Replicable& c : kReplicable) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Replication().IsReplicable(Doc(c.key), 0), c.file0);
        EXPECT_EQ(Replication().IsReplicable(Doc(c.key), 1), c.file1);
    }
    struct Excluded {
        int key;
        const char* site;
        bool excluded;
    };
    // A dotted list matches whole names and minds the case: ".SITEA.SITEB." excludes SITEB, but
    // neither SITE nor siteb. "SITEB" without dots excludes nothing, not even SITEB. The short
    // value "AB" excludes A, B and AB, but not ABC or a.
    const Excluded kExcluded[] = {
        {2107, "SITEA", true},  {2107, "SITEB", true},  {2107, "SITE", false},
        {2107, "siteb", false}, {2107, "", false},      {2108, "SITEB", false},
        {2108, "SITE", false},  {2109, "SITEB", false}, {2109, "siteb", true},
        {2110, "A", true},      {2110, "B", true},      {2110, "AB", true},
        {2110, "ABC", false},   {2110, "a", false},     {2101, "SITEB", false},
    };
    for (const Excluded& c : kExcluded) {
        SCOPED_TRACE(std::to_string(c.key) + " " + c.site);
        EXPECT_EQ(Replication().IsSiteExcluded(Doc(c.key), 0, W(c.site)), c.excluded);
        EXPECT_FALSE(Replication().IsSiteExcluded(Doc(c.key), 1, W(c.site)));
    }
    // Takes the site from the session, here SITEB, so 2107 is excluded while the lower-case list
    // of 2109 does not match.
    EXPECT_TRUE(Replication().IsExcludedHere(Doc(2107), 0));
    EXPECT_FALSE(Replication().IsExcludedHere(Doc(2109), 0));
}

TEST_P(ReplicationState, ACollectedGroupIsAskedForInOneQuery) {
    const std::vector<StateDoc> docs = {
        {2201, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
        {2202, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
        {2203, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
        {2204, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
        {2205, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4},
    };
    AddDocs(docs);
    // Only 2202 is queued. The answers 4, 3, 4 for the group show that rows read for several
    // documents are still assigned to the right one.
    AddQueueRow(3202, 2202, 16, nullptr, "SITEB", 0);
    LogInWithTypes("SITEB", "-D_DB_TRACE_=4");
    for (const int key : {2201, 2202, 2203})
        Replication().CollectRecId(Doc(key));
    EXPECT_EQ(Replication().GetReplState(Doc(2201)), 4);
    EXPECT_EQ(Replication().GetReplState(Doc(2202)), 3);
    EXPECT_EQ(Replication().GetReplState(Doc(2203)), 4);
    // A group of one is not kept.
    Replication().CollectRecId(Doc(2204));
    EXPECT_EQ(Replication().GetReplState(Doc(2204)), 4);
    EXPECT_EQ(Replication().GetReplState(Doc(2205)), 4);
    EXPECT_EQ(Replication().GetReplState(Doc(2204)), 4);
    // Each list starts with the document asked for, followed by the collected group, hence 2201
    // twice in the first. The single 2204 appears as "2204,2204" once; after 2205 has been asked
    // for, 2204 is read alone.
    EXPECT_EQ(QueueKeyLists(),
              (std::vector<std::string>{"2201,2201,2202,2203", "2202,2201,2202,2203",
                                        "2203,2201,2202,2203", "2204,2204", "2205", "2204"}));
}

// A group larger than the 1,000 keys an Oracle server takes in one list is asked for in several
// lists, each within that bound.
TEST_P(ReplicationState, AGroupOfMoreThanAThousandDocumentsIsAskedForInLists) {
    std::vector<StateDoc> docs;
    // The bounds are inclusive, which makes 1,100 documents, 100 more than fit in one list.
    for (int key = 5001; key <= 6100; ++key)
        docs.push_back({key, "RDOC", "HOME", nullptr, "QEL.DOC", true, kCurrentHome, kOldB, 4});
    AddDocs(docs);
    // The queued document is the last one collected, beyond the first thousand. Its state 3 comes
    // out only if the keys past the first list are read as well.
    AddQueueRow(7100, 6100, 16, nullptr, "SITEB", 0);
    LogInWithTypes("SITEB", "-D_DB_TRACE_=4");
    for (const StateDoc& doc : docs)
        Replication().CollectRecId(Doc(doc.key));
    EXPECT_EQ(Replication().GetReplState(Doc(6100)), 3);
    EXPECT_EQ(Replication().GetReplState(Doc(5001)), 4);
    const std::vector<std::string> lists = QueueKeyLists();
    // Without this the loop below would pass on an empty trace.
    ASSERT_FALSE(lists.empty());
    for (const std::string& list : lists)
        EXPECT_LE(std::count(list.begin(), list.end(), ',') + 1, 1000) << list.substr(0, 40);
}

TEST_P(ReplicationState, TheConditionPredicatesAskTheSameQuestions) {
    AddDocs(kStateDocs);
    AddQueueRow(3023, 2023, 16, nullptr, "SITEB", 0);
    LogInWithTypes("SITEB");
    // The position in this array is the position of the letter in Case::answers, so a new
    // expression needs a letter at the same place in every case. Where two spellings are joined by
    // &&, T proves both, while F proves only that at least one is false.
    const char* const kExpressions[] = {
        "isReplicate()",
        "isReplOriginal() && isReplOriginal(0)",
        "isReplSync() && isReplSync(0)",
        "isReplOutOfDate()",
        "isReplProcessing()",
        "isReplSyncOnSite(\"home\") && isReplSyncOnSite(0, \"HOME\")",
        "isReplConfig() && isReplConfig(0)",
        "isReplSiteExcluded(\"sitea\") && isReplSiteExcluded(0, \"SITEB\")",
        "isReplOriginalOnSite(\"home\")",
        "isReplSiteInDistribution(\"siteb\")",
        "isReplTransfering()",
        "isReplConfig(1) || isReplSiteExcluded(1, \"SITEA\")",
    };
    struct Case {
        int key;
        const char* answers; // one letter per expression: T TRUE, F FALSE
    };
    // 2022 and 2023 differ in the fifth letter alone, isReplProcessing(), which comes from the
    // queue row above. 2018 answers T for isReplSync() although its state is 1: the link is
    // current, and the exclusion shows in isReplicate() and isReplSiteExcluded() instead.
    const Case kCases[] = {
        {2001, "TTTFFFTFFTFF"}, {2015, "TFTFFTTFTTFF"}, {2018, "FFTFFTTTTTFF"},
        {2021, "TFFTTTTFFTTF"}, {2022, "TFFTFTTFTTFF"}, {2023, "TFFTTTTFTTFF"},
    };
    for (const Case& c : kCases) {
        std::unique_ptr<VTL_DB_WD> context = testsupport::NewContext(
            m_session.p, Doc(c.key), m_session->GetFolderByName("Folder_All_Document"));
        for (size_t i = 0; i < std::size(kExpressions); ++i) {
            SCOPED_TRACE(std::to_string(c.key) + ": " + kExpressions[i]);
            EXPECT_EQ(scripttest::Evaluate(context.get(), kExpressions[i]).value,
                      c.answers[i] == 'T' ? "TRUE" : "FALSE");
        }
    }
    // Without a record every predicate answers FALSE.
    VTL_DB_WD empty;
    // The context gets a session but no record, so the FALSE answers come from the missing record
    // and not from a missing session.
    empty.setCU(m_session.p);
    for (const char* expression : kExpressions)
        EXPECT_EQ(scripttest::Evaluate(&empty, expression).value, "FALSE") << expression;
}

} // namespace
