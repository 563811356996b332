// A login from the session's creation through Login to its release, of one user in a database
// of 1,000 users (each active in the demo group and a member of it), beside the raw sqlite3 work
// the login cannot avoid on the same file in the same run: opening the file; reading the user's
// row by upper-cased id, its VIEW_USER row, its group's row, its memberships and the
// configuration rows; one log-row insert and one journal purge, each a durable commit. The same
// login in a database of 10 users shows how the login grows with the user table. The number of
// users of the large database may be set by VANTREL_BENCH_USERS.
#include "base/password_cipher.h"
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "platform/com/code_page.h"
#include "session/vantrel_user.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

constexpr char kUser[] = "bench0007";
constexpr char kPassword[] = "Bench-Pw-7";

// A database with the demo user and configuration and users "bench0001" up to a total of count
// users; kUser has kPassword.
class UserDatabase {
public:
    UserDatabase(int count, const std::string& keyFile) : m_database(Request(keyFile)) {
        char cipher[128] = {};
        CSWProtect::cipherPwd(kPassword, sizeof kPassword - 1, cipher, sizeof cipher);
        std::string sql = "BEGIN;";
        for (int i = 1; i < count; ++i) {
            char user[16];
            std::snprintf(user, sizeof user, "bench%04d", i);
            const std::string key = std::to_string(100000 + 2 * i);
            const std::string password =
                std::string(user) == kUser ? "'" + std::string(cipher) + "'" : "NULL";
            sql += "INSERT INTO VTL_USER (QELKEY, USERID, NAME, PASSWORD, ACTIVE_GROUP) VALUES (" +
                   key + ", '" + user + "', 'Bench User', " + password +
                   ", (SELECT QELKEY FROM USER_GROUP WHERE GROUPID = 'DEMO'));"
                   "INSERT INTO XREF_USER (QELKEY, PARENT_QELKEY, CHILD_QELKEY) VALUES (" +
                   std::to_string(100001 + 2 * i) + ", " + key +
                   ", (SELECT QELKEY FROM USER_GROUP WHERE GROUPID = 'DEMO'));";
        }
        m_database.Exec(sql + "COMMIT;");
    }
    const bench::TempDatabase& Database() const { return m_database; }
    std::string IniFolder() const {
        return std::filesystem::path(m_database.setup.ini_file).parent_path().string();
    }

private:
    // Both databases share one key file, the process's VANTREL_KEYFILE.
    static tools::DatabaseSetup Request(const std::string& keyFile) {
        tools::DatabaseSetup request;
        request.key_file = keyFile;
        request.demo_user = "demo";
        request.demo_configuration = true;
        return request;
    }
    bench::TempDatabase m_database;
};

UserDatabase& Database(int users) {
    static UserDatabase large(bench::CountFromEnv("VANTREL_BENCH_USERS", 1000), "");
    static UserDatabase small(10, large.Database().setup.key_file);
    return users == 10 ? small : large;
}

void LoginPath(benchmark::State& state) {
    const UserDatabase& database = Database(static_cast<int>(state.range(0)));
    // The session's files (error log, traces) go to the database's folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(database.Database().folder);
    const std::string options = "-DVTLETC='" + database.IniFolder() + "'";
    const CComBSTR password(std::string_view{kPassword});
    const std::u16string name = platform::com::AnsiToWide(kUser);
    for (auto _ : state) {
        CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        session->SetStartOptions(options.c_str());
        session->SetName(name.c_str());
        if (session->Login(password) != 0) {
            state.SkipWithError("login failed");
            break;
        }
        session.Release();
    }
    std::filesystem::current_path(before);
}

// Steps every row of a prepared statement with the bound text or number.
void ReadRows(sqlite3* db, const char* sql, const std::string* text, sqlite3_int64 number) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (text)
        sqlite3_bind_text(statement, 1, text->c_str(), -1, SQLITE_TRANSIENT);
    else if (number != 0)
        sqlite3_bind_int64(statement, 1, number);
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
    sqlite3_finalize(statement);
}

sqlite3_int64 ReadNumber(sqlite3* db, const char* sql, const std::string& text) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
    const sqlite3_int64 value =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return value;
}

void RawFloor(benchmark::State& state) {
    const UserDatabase& database = Database(static_cast<int>(state.range(0)));
    const std::string user = kUser;
    static sqlite3_int64 logKey = 900000000; // across the runs of the benchmark
    for (auto _ : state) {
        sqlite3* db = database.Database().OpenRaw();
        ReadRows(db, "SELECT * FROM VTL_USER WHERE UPPER(USERID)=UPPER(?)", &user, 0);
        ReadRows(db, "SELECT * FROM VIEW_USER WHERE UPPER(USERID)=UPPER(?)", &user, 0);
        const sqlite3_int64 group =
            ReadNumber(db, "SELECT ACTIVE_GROUP FROM VTL_USER WHERE UPPER(USERID)=UPPER(?)", user);
        ReadRows(db, "SELECT * FROM USER_GROUP WHERE QELKEY=?", nullptr, group);
        const sqlite3_int64 key =
            ReadNumber(db, "SELECT QELKEY FROM VTL_USER WHERE UPPER(USERID)=UPPER(?)", user);
        ReadRows(db, "SELECT * FROM XREF_USER WHERE PARENT_QELKEY=?", nullptr, key);
        ReadRows(db, "SELECT * FROM CONFIGURATION2", nullptr, 0);
        const std::string insert =
            "INSERT INTO VTL_LOG (QELKEY, LOG_DATA, LOG_USERNAME, LOG_SOURCE, LOG_DATE) VALUES (" +
            std::to_string(++logKey) + ", '" + user + "', '" + user +
            "', 'VTL_LOGIN', datetime('now'))";
        const bool written =
            sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db,
                         "DELETE FROM DML_LOG WHERE CREATE_DATE < datetime('now', '-30 minutes')",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        const std::string error = sqlite3_errmsg(db);
        sqlite3_close(db);
        if (!written) {
            state.SkipWithError(("raw write failed: " + error).c_str());
            break;
        }
    }
}

BENCHMARK(LoginPath)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RawFloor)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatios({{"LoginPath/1000/min_time:2.000", "RawFloor/1000/min_time:2.000", 4},
                          {"LoginPath/1000/min_time:2.000", "LoginPath/10/min_time:2.000", 1.1}});
    return 0;
}
