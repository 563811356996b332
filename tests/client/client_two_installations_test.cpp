// Two installations made by the set-up and given the same steps (the README's export line: the
// demo parts linked and exported) each hand out keys of their own, so their packages share no
// staging table and no link key: a third installation, which linked two of its own drawings
// first, imports both packages, in either order, with no key moved by hand; the parts are linked
// once, by the first package's link (the second package's link of the same parts is a conflict),
// and its own link stays as it was. Run as the client program, on each personality.
#include "client_program.h"

#include "platform/ado/recordset.h"
#include "support/query_rows.h"
#include "support/temp_dir.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;

std::string Rows(const tools::DatabaseSetupResult& made, const std::string& query) {
    return testsupport::QueryRows(tools::OpenServerConnection(made), query);
}

// An installation in a folder of its own below the test's folder, where its client runs.
class Installation {
public:
    Installation(const std::string& name, bool oracle) : m_folder(fs::absolute(name)) {
        fs::create_directory(m_folder);
        const Inside here(*this);
        m_made = clienttest::MakeDemoDatabase(kDemoPassword, oracle);
    }
    const tools::DatabaseSetupResult& made() const { return m_made; }
    fs::path DatabaseFolder() const { return m_folder / "db"; }

    ClientRun AsDemo(const std::vector<std::string>& args) const {
        const Inside here(*this);
        return clienttest::RunAsDemo(args, kDemoPassword);
    }
    std::string Key(const std::string& name) const {
        const Inside here(*this);
        return clienttest::DemoElementKey(name, kDemoPassword);
    }
    // The key of the element of the name, read without a run of the client (whose login writes a
    // record).
    std::string KeyOf(const std::string& name) const {
        return Rows(m_made, "SELECT QELKEY FROM ELEMENT WHERE NAME = '" + name + "'");
    }
    // The key of the link between the elements of the two keys; empty when there is none.
    std::string LinkKey(const std::string& k1, const std::string& k2) const {
        return Rows(m_made, "SELECT QELKEY FROM XREF_ELEMENT WHERE (PARENT_QELKEY = " + k1 +
                                " AND CHILD_QELKEY = " + k2 + ") OR (PARENT_QELKEY = " + k2 +
                                " AND CHILD_QELKEY = " + k1 + ")");
    }
    // The README's export line over the demo parts; the archive made (empty when none).
    fs::path ExportDemoParts() const {
        const std::string k1 = Key("Export demo 1");
        const std::string k2 = Key("Export demo 2");
        const ClientRun run = AsDemo(
            {"--key", k1, "call", "___ShellnoSubst",
             "___LinkElement(QELKEY=" + k2 +
                 "); ___Selection(Crea S); ___Selection(Add S); ___ForRela(db=ELEMENT \"QELKEY=" +
                 k2 + "\" ___Selection Add S); ___ExportDlg(S EXP)"});
        EXPECT_NE(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(run);
        for (const auto& entry : fs::directory_iterator(DatabaseFolder()))
            if (entry.path().extension() == ".zip")
                return entry.path();
        return {};
    }

private:
    // The installation's folder as the working folder while it lives.
    class Inside {
    public:
        explicit Inside(const Installation& installation) : m_before(fs::current_path()) {
            fs::current_path(installation.m_folder);
        }
        ~Inside() { fs::current_path(m_before); }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        fs::path m_before;
    };

    fs::path m_folder;
    tools::DatabaseSetupResult m_made;
};

class ClientTwoInstallations : public testing::TestWithParam<bool> {};

TEST_P(ClientTwoInstallations, EachPackageImportsIntoAThirdInEitherOrder) {
    const bool oracle = GetParam();
    const Installation first("first", oracle);
    const Installation second("second", oracle);
    // Each installation's runs of the client, the same ones, before the packages are made.
    const fs::path archives[] = {first.ExportDemoParts(), second.ExportDemoParts()};
    // The demo parts come with every installation under the same keys.
    const std::string k1 = first.KeyOf("Export demo 1");
    const std::string k2 = first.KeyOf("Export demo 2");
    ASSERT_EQ(second.KeyOf("Export demo 1"), k1);
    ASSERT_FALSE(archives[0].empty());
    ASSERT_FALSE(archives[1].empty());
    const std::string links[] = {first.LinkKey(k1, k2), second.LinkKey(k1, k2)};
    ASSERT_FALSE(links[0].empty());
    EXPECT_NE(links[0], links[1]);

    for (const bool firstFirst : {true, false}) {
        SCOPED_TRACE(firstFirst ? "the first installation's package first"
                                : "the second installation's package first");
        const Installation third(firstFirst ? "third" : "fourth", oracle);
        // A link of its own, made before the imports by the same runs of the client as the
        // packages' links were.
        const std::string d1 = third.Key("Link demo 1");
        const std::string d2 = third.Key("Link demo 2");
        ClientRun run = third.AsDemo({"--key", d1, "call", "___LinkElement", "QELKEY=" + d2});
        ASSERT_NE(run.out.find("___LinkElement -> 0\n"), std::string::npos) << Describe(run);
        const std::string own = third.LinkKey(d1, d2);
        ASSERT_FALSE(own.empty());

        const std::vector<int> order = firstFirst ? std::vector<int>{0, 1} : std::vector<int>{1, 0};
        for (const int package : order) {
            const std::string name = package == 0 ? "first.zip" : "second.zip";
            fs::copy_file(archives[package], third.DatabaseFolder() / name);
            run = third.AsDemo({"call", "___ShellnoSubst",
                                "___ImportDlg(IMP -silent " + name +
                                    "); ___ForAllRela(db=#(Map get IMP ALLELEMENTS_Table) "
                                    "\"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct "
                                    "-silent)"});
            EXPECT_EQ(run.err.find("Import refused"), std::string::npos) << name << "\n"
                                                                         << Describe(run);
            // The parts arrive with the first package's link; the second package's link of the
            // same parts and relationship would be a second one: a conflict, told as such.
            const bool second = package == order[1];
            EXPECT_EQ(run.out.find("___ShellnoSubst -> 0\n") == std::string::npos, second)
                << name << "\n"
                << Describe(run);
            EXPECT_EQ(run.err.find("links two elements that the link " + links[order[0]] +
                                   " links here") != std::string::npos,
                      second)
                << name << "\n"
                << Describe(run);
        }
        // One link between the parts, the first package's; the own link as it was, two import
        // records.
        EXPECT_EQ(Rows(third.made(), "SELECT QELKEY FROM XREF_ELEMENT WHERE PARENT_QELKEY IN (" +
                                         k1 + ", " + k2 + ") AND CHILD_QELKEY IN (" + k1 + ", " +
                                         k2 + ") ORDER BY QELKEY"),
                  links[order[0]]);
        EXPECT_EQ(third.LinkKey(d1, d2), own);
        EXPECT_EQ(Rows(third.made(),
                       "SELECT COUNT(*) FROM ELEMENT WHERE ENTITY_TYPE = 'QEL.FOLDER.IMPORT'"),
                  "2");
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, ClientTwoInstallations, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
