// The relationship rules of the OEM extension module in a logged-in session's link table: after
// the rows of RELATIONSHIP_TYPE, both ways, in XREF_ELEMENT with the default key columns, and at
// most 20 entries of them in the process; a link made through a rule.
#include "jobs/link_table.h"

#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/link_element.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/oem_module_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Compared with whole logged messages, so it has to equal the message to the letter.
constexpr const char* kOverflow =
    "max. RelationshipID overflow; additional RelationshipIDs ignored!";

// The test module is steered through the environment: OEM_TEST_REPLY holds its answer, with the
// announced number of rules, and OEM_TEST_RULES can replace the rules themselves. Each test sets
// them before it logs in.
class LinkTableOem : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        LoginOnDatabase::SetUp();
        testsupport::PlaceOemModule("client");
    }
    // The variables belong to the whole process, so without this they would still steer the module
    // in tests that run later.
    void TearDown() override {
        unsetenv("OEM_TEST_REPLY");
        unsetenv("OEM_TEST_RULES");
        LoginOnDatabase::TearDown();
    }
    // A logged-in session whose client program lies beside the test module.
    CComPtr<CVANTRELUser> LoggedIn() {
        const std::string folder = std::filesystem::absolute("client").string();
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file, "-DVTLEXE=" + folder + "/");
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_EQ(Login(*session, "DEMO", m_made.demo_password), S_OK);
        return session;
    }
    // "<id> <table> <parent column> <child column>" of each entry that fits the two types.
    static std::vector<std::string> Fitting(const LinkTable& table, const char16_t* parent,
                                            const char16_t* child) {
        std::vector<std::string> found;
        // FindMatch numbers the fitting entries from 0 and gives null after the last one, which
        // ends the loop; the result therefore keeps the table's order.
        for (int i = 0; const RelationshipTypeEntry* entry = table.FindMatch(parent, child, i); ++i)
            found.push_back(platform::com::WideToAnsi(entry->id.get()) + " " +
                            platform::com::WideToAnsi(entry->table.get()) + " " +
                            platform::com::WideToAnsi(entry->parentColumn.get()) + " " +
                            platform::com::WideToAnsi(entry->childColumn.get()));
        return found;
    }
    static int OverflowLines() {
        const std::vector<std::string> lines = testsupport::LogMessages(1);
        return static_cast<int>(std::count(lines.begin(), lines.end(), kOverflow));
    }
};

TEST_F(LinkTableOem, TheModulesRulesFollowTheTablesRowsBothWays) {
    // The module announces more rules than it has: reading stops at the first it refuses.
    setenv("OEM_TEST_REPLY", "550 a b c d 0 0 1000 0 0 QELOEM", 1);
    // This row has the same two types as one of the module's rules, so that the order of the two
    // sources shows.
    Run("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY) VALUES "
        "('QEL.XREF.TABLE', 'QEL.DOC.ENG', 'QEL.PART')");
    const CComPtr<CVANTRELUser> session = LoggedIn();
    const LinkTable table(session.p);
    struct Case {
        const char16_t* parent;
        const char16_t* child;
        std::vector<std::string> entries;
    };
    // For QEL.DOC.ENG and QEL.PART the row's entry comes first and the rule's second. Asking with
    // the types swapped finds the same ids, but with PARENT_QELKEY and CHILD_QELKEY exchanged, as
    // each source gives an entry for either direction.
    const Case kCases[] = {
        {u"QEL.DOC.ENG",
         u"QEL.PART",
         {"QEL.XREF.TABLE XREF_ELEMENT PARENT_QELKEY CHILD_QELKEY",
          "OEM.XREF.DOC.PART XREF_ELEMENT PARENT_QELKEY CHILD_QELKEY"}},
        {u"QEL.PART",
         u"QEL.DOC.ENG",
         {"QEL.XREF.TABLE XREF_ELEMENT CHILD_QELKEY PARENT_QELKEY",
          "OEM.XREF.DOC.PART XREF_ELEMENT CHILD_QELKEY PARENT_QELKEY"}},
        {u"QEL.DOC.OFF",
         u"QEL.DOC.ENG",
         {"OEM.XREF.OFF.DOC XREF_ELEMENT PARENT_QELKEY CHILD_QELKEY"}},
        {u"QEL.DOC.ENG",
         u"QEL.DOC.OFF",
         {"OEM.XREF.OFF.DOC XREF_ELEMENT CHILD_QELKEY PARENT_QELKEY"}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Fitting(table, c.parent, c.child), c.entries)
            << platform::com::WideToAnsi(c.parent) << " -> " << platform::com::WideToAnsi(c.child);
    // Only entries really read count towards the limit: the 1000 announced rules alone must not
    // report an overflow.
    EXPECT_EQ(OverflowLines(), 0);
}

// Each of the 25 rules has two types of its own and would give two entries, 50 in all, of which 20
// may stay. The second link table must again hold 20 and must not log the overflow a second time.
TEST_F(LinkTableOem, AtMostTwentyEntriesAreTakenAndTheRestIsReportedOnce) {
    std::string rules;
    // Builds "OEM.R0 T.P0 T.C0;OEM.R1 T.P1 T.C1" and so on. The brackets around the id make it a
    // std::string first; otherwise two plain character pointers would be added, which does not
    // compile.
    for (int i = 0; i < 25; ++i)
        rules += (i ? ";" : "") + ("OEM.R" + std::to_string(i)) + " T.P" + std::to_string(i) +
                 " T.C" + std::to_string(i);
    setenv("OEM_TEST_REPLY", "550 a b c d 0 0 25 0 0 QELOEM", 1);
    setenv("OEM_TEST_RULES", rules.c_str(), 1);
    const CComPtr<CVANTRELUser> session = LoggedIn();
    for (int table = 0; table < 2; ++table) {
        const LinkTable links(session.p);
        int entries = 0;
        for (int i = 0; i < 25; ++i) {
            const std::u16string parent = u"T.P" + platform::com::AnsiToWide(std::to_string(i));
            const std::u16string child = u"T.C" + platform::com::AnsiToWide(std::to_string(i));
            // Both directions are asked for, since a rule's two entries differ in which type is
            // the parent. No two rules share a type, so no entry is counted twice.
            entries += links.CountMatches(parent.c_str(), child.c_str());
            entries += links.CountMatches(child.c_str(), parent.c_str());
        }
        EXPECT_EQ(entries, 20) << "link table " << table;
    }
    EXPECT_EQ(OverflowLines(), 1);
}

TEST_F(LinkTableOem, ALinkIsMadeThroughARule) {
    // The announced number is 1 here, matching the single rule set below, which has T.A as parent
    // and T.B as child.
    setenv("OEM_TEST_REPLY", "550 a b c d 0 0 1 0 0 QELOEM", 1);
    setenv("OEM_TEST_RULES", "OEM.XREF.AB T.A T.B", 1);
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, OWNER, RIGHTS) VALUES "
        "(9001, 'T.B', 'demo', 1048583)");
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, OWNER, RIGHTS) VALUES "
        "(9002, 'T.A', 'demo', 1048583)");
    const CComPtr<CVANTRELUser> session = LoggedIn();
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(session->GetFolder(CComBSTR(u"ELEMENT"), &folder), S_OK);
    CComPtr<IVantrelSelection> selection;
    ASSERT_EQ(folder->CreateSelection(&selection), S_OK);
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    CComPtr<IRecordBuffer> child;
    CComPtr<IRecordBuffer> parent;
    // The selection has no condition and the records are taken by position: 0 has to be element
    // 9001 of type T.B, 1 element 9002 of type T.A. Further elements that sort before them would
    // break this.
    ASSERT_EQ(selection->GetRecordAt(0, &child), S_OK);
    ASSERT_EQ(selection->GetRecordAt(1, &parent), S_OK);
    // From the child's side: the row still has the rule's parent in PARENT_QELKEY.
    EXPECT_EQ(session->GetLinkElement().Link(child, parent, {}), 0);
    _RecordsetPtr rows = Admin()->Execute(
        logintest::B("SELECT PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID FROM XREF_ELEMENT"),
        nullptr, adCmdText);
    ASSERT_FALSE(rows->GetEOF());
    std::string row;
    for (LONG i = 0; i < 3; ++i) {
        CComVariant value = rows->GetFields()->GetItem(CComVariant(i))->GetValue();
        if (i < 2) {
            // The keys go through a 32-bit integer first, so that their text is "9002" whatever
            // numeric type the database driver returns.
            ASSERT_EQ(value.ChangeType(VT_I4), S_OK);
        }
        ASSERT_EQ(value.ChangeType(VT_BSTR), S_OK);
        row += (i ? " " : "") + CComBSTR(value.bstrVal).ToAnsi();
    }
    // The rule's parent 9002 stands first although Link was given 9001 first: the entry that
    // fitted swaps the key columns.
    EXPECT_EQ(row, "9002 9001 OEM.XREF.AB");
}

} // namespace
