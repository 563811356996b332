// Loading a session's configuration: Configuration::Load of 10,000 rows in three profiles
// (global 7,091: components, attributes and super links; group 2,000 and user 1,000 attribute
// rows, half of them overriding global ones) from a table that also holds twenty other users'
// rows, on the MS SQL and the Oracle personality. Beside it, in the same run, the floor: the same
// select text through the raw sqlite3 API, the rows copied into plain structs. And the time of
// CProfileManager::Init on the same table.
#include "bench/ratio_report.h"
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "configuration/profile_manager.h"
#include "tools/database_setup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The tree is a root, 100 branches under it and 10 leaves under each branch, so 1,000 leaves. A
// change to these sizes carries through to kLoadedRows, but the checks in Load still need
// /Branch0/Leaf0 to exist.
constexpr int kBranches = 100;
constexpr int kLeavesPerBranch = 10;
constexpr int kLeaves = kBranches * kLeavesPerBranch;
constexpr int kOtherUsers = 20;
// These numbers are stored as values in the profile 1 rows and used as PROFILE in the data rows.
// kSelect repeats them as literals, so the two must change together.
constexpr int kGlobal = 2;
constexpr int kGroup = 3;
constexpr int kUser = 4; // USER:U0; the other users follow
// Root and branches give 101 rows. A leaf has 7 (itself, five attributes, Super), less the 10
// leaves of the first branch, which have no Super: 6,990. With 2,000 group rows and 1,000 of the
// one loaded user, that makes 10,091.
constexpr int kLoadedRows = 1 + kBranches + kLeaves * 7 - kLeavesPerBranch + 2 * kLeaves + kLeaves;
// The floor reads the result by column position, so it relies on the table's column order being
// QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT.
constexpr const char* kSelect = "SELECT * FROM CONFIGURATION2 WHERE PROFILE = 4 OR PROFILE = 3 "
                                "OR PROFILE = 2 ORDER BY QELKEY ASC";

// The members stand in the order of the selected columns, because RawFloor fills them by position.
struct Row {
    double key;
    int profile;
    std::string type;
    std::string name;
    std::string value;
    double parent;
};

// Runs one or more statements and throws on the first that fails. The message is copied before
// SQLite's buffer is freed, and the statement text is put in front of it.
void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + message);
    }
}

// Writes the rows through one prepared statement.
class RowWriter {
public:
    explicit RowWriter(sqlite3* db) {
        sqlite3_prepare_v2(
            db,
            "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) "
            "VALUES (?,?,?,?,?,?)",
            -1, &m_stmt, nullptr);
    }
    ~RowWriter() { sqlite3_finalize(m_stmt); }

    // Returns the new row's key, which callers pass on as the parent of later rows, so a parent
    // has to be added before its children.
    double Add(int profile, const char* type, const std::string& name, const std::string& value,
               double parent) {
        const double key = ++m_key;
        sqlite3_bind_double(m_stmt, 1, key);
        sqlite3_bind_int(m_stmt, 2, profile);
        sqlite3_bind_text(m_stmt, 3, type, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_stmt, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        // An empty value is stored as NULL, as for all component rows. Each call binds all six
        // parameters again, since sqlite3_reset keeps the old bindings.
        if (value.empty())
            sqlite3_bind_null(m_stmt, 5);
        else
            sqlite3_bind_text(m_stmt, 5, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(m_stmt, 6, parent);
        sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        return key;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    // Incremented before use, so the first row gets 1001. Keys rise in insertion order, so the
    // select's ORDER BY returns parents before children, and global rows before group and user
    // rows.
    double m_key = 1000;
};

// The profile rows, the users and the configuration tree described at the top.
void FillTable(sqlite3* db) {
    // The delete drops whatever rows the set-up left in the table. One transaction spans all the
    // inserts, some 30,000, so that they aren't committed one by one.
    Exec(db, "BEGIN; DELETE FROM CONFIGURATION2;");
    RowWriter rows(db);
    rows.Add(0, "A", "GLOBAL", "1", 0.00001);
    rows.Add(0, "A", "GROUP:", "2", 0.00001);
    rows.Add(0, "A", "USER:", "3", 0.00001);
    rows.Add(1, "A", "GLOBAL", std::to_string(kGlobal), 0.00001);
    rows.Add(1, "A", "GROUP:G", std::to_string(kGroup), 0.00001);
    Exec(db, "INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (900, 'G')");
    // Runs from 0 to kOtherUsers inclusive: U0, which is loaded, has profile 4, and U1 to U20 have
    // 5 to 24. ACTIVE_GROUP 900 is the key of group G inserted above, so every user shares that
    // group.
    for (int user = 0; user <= kOtherUsers; ++user) {
        const std::string id = "U" + std::to_string(user);
        rows.Add(1, "A", "USER:" + id, std::to_string(kUser + user), 0.00001);
        Exec(db, "INSERT INTO VTL_USER (QELKEY, USERID, ACTIVE_GROUP) VALUES (" +
                     std::to_string(901 + user) + ", '" + id + "', 900)");
    }

    const double root = rows.Add(kGlobal, "C", "Root", "", 0.00001);
    std::vector<double> leaves;
    for (int branch = 0; branch < kBranches; ++branch) {
        const double component =
            rows.Add(kGlobal, "C", "Branch" + std::to_string(branch), "", root);
        for (int leaf = 0; leaf < kLeavesPerBranch; ++leaf) {
            const double key = rows.Add(kGlobal, "C", "Leaf" + std::to_string(leaf), "", component);
            leaves.push_back(key);
            for (int attribute = 0; attribute < 5; ++attribute)
                rows.Add(kGlobal, "A", "a" + std::to_string(attribute),
                         "global value " + std::to_string(attribute), key);
            // Every leaf outside the first branch inherits from its namesake there.
            if (branch > 0)
                rows.Add(kGlobal, "A", "Super", "/Branch0/Leaf" + std::to_string(leaf), key);
        }
    }
    // a0 overrides the global attribute of the same name, while g exists only in the group
    // profile.
    for (const double leaf : leaves) {
        rows.Add(kGroup, "A", "a0", "group value", leaf);
        rows.Add(kGroup, "A", "g", "group only", leaf);
    }
    for (int user = 0; user <= kOtherUsers; ++user) {
        // Leaves were collected branch by branch, so the first 500 are those of Branch0 to
        // Branch49. Two rows on each make 1,000 per user.
        for (int leaf = 0; leaf < kLeaves / 2; ++leaf) {
            rows.Add(kUser + user, "A", "a1", "user value", leaves[leaf]);
            rows.Add(kUser + user, "A", "u", "user only", leaves[leaf]);
        }
    }
    Exec(db, "COMMIT;");
}

// One database per personality for the whole run.
struct Database {
    std::filesystem::path folder;
    tools::DatabaseSetupResult setup;
    std::string connect_string;

    explicit Database(bool oracle) {
        // mkdtemp writes the folder's final name into this array, so it can't be a string literal.
        char pattern[] = "/tmp/vantrel-bench-XXXXXX";
        folder = mkdtemp(pattern);
        tools::DatabaseSetup request;
        request.folder = folder.string();
        request.oracle = oracle;
        setup = tools::CreateDatabase(request);
        connect_string =
            setup.connect_string + ";User ID=" + setup.login + ";Password=" + setup.password;
        sqlite3* db = OpenRaw();
        FillTable(db);
        sqlite3_close(db);
    }
    ~Database() { std::filesystem::remove_all(folder); }

    // The caller closes the connection. It is opened without SQLite's mutex, so only one thread
    // may use it at a time; a locked database is retried for up to 30 seconds.
    sqlite3* OpenRaw() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(setup.database_file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(db, 30000);
        return db;
    }
    CComBSTR ConnectString() const { return CComBSTR(std::string_view(connect_string)); }
};

// The first call builds both databases, whichever is asked for. The benchmarks call this before
// their timed loops, so the building isn't measured; the folders are removed when the statics are
// destroyed at exit.
Database& TheDatabase(bool oracle) {
    static Database mssql(false);
    static Database oracleDatabase(true);
    return oracle ? oracleDatabase : mssql;
}

// A NULL column becomes an empty string. The text is fetched before its byte count, since fetching
// may convert the value and change its length.
std::string Text(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

void RawFloor(benchmark::State& state) {
    sqlite3* db = TheDatabase(false).OpenRaw();
    // Kept across the iterations: the floor pays for no fresh memory.
    std::vector<Row> rows;
    rows.reserve(kLoadedRows);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Preparing and finalizing are inside the loop, so the floor includes the cost of parsing
        // the select.
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
        rows.clear();
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.push_back({sqlite3_column_double(stmt, 0), sqlite3_column_int(stmt, 1),
                            Text(stmt, 2), Text(stmt, 3), Text(stmt, 4),
                            sqlite3_column_double(stmt, 5)});
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != static_cast<size_t>(kLoadedRows))
            state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kLoadedRows);
}

void Load(benchmark::State& state) {
    const Database& database = TheDatabase(state.range(0) != 0);
    for (auto _ : state) {
        // Only Configuration::Load is meant to be timed: creating and initializing a new object,
        // checking the tree and destroying it all happen while the clock is stopped.
        state.PauseTiming();
        auto configuration = std::make_unique<Configuration>();
        if (!configuration->Init(database.ConnectString(), CComBSTR(u"CONFIGURATION2"), -1, false))
            state.SkipWithError("Init failed");
        state.ResumeTiming();
        if (!configuration->Load("USER:U0", false))
            state.SkipWithError("Load failed");
        state.PauseTiming();
        // The loaded tree must show the user's, the group's and the global values.
        CConfigComponent* leaf =
            configuration->GetRoot()->ResolvePath("/Branch0/Leaf0", true, false, 0);
        if (!leaf || leaf->GetAttributeValue("a1", true, false, 0) != "user value" ||
            leaf->GetAttributeValue("a0", true, false, 0) != "group value" ||
            leaf->GetAttributeValue("a2", true, false, 0) != "global value 2")
            state.SkipWithError("wrong tree");
        // Destroyed before the clock restarts; otherwise freeing the tree would count towards the
        // load.
        configuration.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLoadedRows);
}

void ProfileManagerInit(benchmark::State& state) {
    const Database& database = TheDatabase(false);
    const CComBSTR connect = database.ConnectString();
    const CComBSTR table(u"CONFIGURATION2");
    for (auto _ : state) {
        // A new manager each round, so its construction and destruction are timed along with Init.
        CProfileManager manager;
        manager.Init(connect, table);
        benchmark::DoNotOptimize(manager.GetTierCount());
    }
}

BENCHMARK(RawFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->ArgName("oracle")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ProfileManagerInit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The names must match those the library builds from the registrations, where ArgName and Arg
    // give "Load/oracle:0". Both personalities are compared with the same floor, which reads the
    // MS SQL database.
    return bench::RunWithRatios(
        argc, argv, {{"Load/oracle:0", "RawFloor", 3.0}, {"Load/oracle:1", "RawFloor", 3.0}});
}
