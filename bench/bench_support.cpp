#include "bench/bench_support.h"

#include "base/ini_file.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {

int CountFromEnv(const char* variable, int fallback) {
    const char* given = std::getenv(variable);
    const int n = given ? std::atoi(given) : 0;
    return n > 0 ? n : fallback;
}

TempDatabase::TempDatabase(tools::DatabaseSetup request) {
    char pattern[] = "/tmp/vantrel-bench-XXXXXX";
    folder = mkdtemp(pattern);
    request.folder = folder.string();
    setup = tools::CreateDatabase(request);
    setenv("VANTREL_KEYFILE", setup.key_file.c_str(), 1);
}

TempDatabase::~TempDatabase() {
    std::filesystem::remove_all(folder);
}

namespace {

// The server's getdate(), which column defaults of the schema call: the local time as
// "YYYY-MM-DD hh:mm:ss.mmm".
void GetDate(sqlite3_context* context, int, sqlite3_value**) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03ld", now.tv_nsec / 1000000);
    sqlite3_result_text(context, text, -1, SQLITE_TRANSIENT);
}

} // namespace

sqlite3* TempDatabase::OpenRaw() const {
    sqlite3* db = nullptr;
    sqlite3_open_v2(setup.database_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, nullptr, GetDate, nullptr, nullptr);
    return db;
}

void TempDatabase::Exec(const std::string& sql) const {
    sqlite3* db = OpenRaw();
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

CComPtr<CVANTRELUser> NewDefaultSession(const tools::DatabaseSetupResult& setup) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetIniFile(std::make_unique<IniFile>(setup.ini_file.c_str(), 1));
    session->GetDatabaseAccessItem().SetIniFile(session->GetIniFile());
    CConnectionList& connections = session->GetConnectionHandles();
    connections.AddConnection(CConnectionFactory::GetInstance().CreateConnection(
                                  session.p, database::kDefaultConnectionName),
                              database::kDefaultConnectionName);
    CConnectionBase* entry = connections.GetConnectionById(0);
    entry->ReadConnectString(session.p);
    entry->ReadDBUserFromIni(session.p);
    return session;
}

CComPtr<CVANTRELUser> LoggedInDemoSession(const tools::DatabaseSetupResult& setup) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    const std::string folder = std::filesystem::path(setup.ini_file).parent_path();
    session->SetStartOptions(("-DVTLETC='" + folder + "'").c_str());
    session->SetName(u"DEMO");
    if (session->Login(CComBSTR(std::string_view(setup.demo_password))) != 0)
        return nullptr;
    return session;
}

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::map<std::string, Duration>& Durations() {
    static std::map<std::string, Duration> durations;
    return durations;
}

tools::DatabaseSetup WithDemoUser() {
    tools::DatabaseSetup request;
    request.demo_user = "demo";
    return request;
}

void CreateRecordTable(const TempDatabase& database, int count) {
    database.Exec("CREATE TABLE T (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                  "PRICE DECIMAL(10,2), CREATED DATETIME);"
                  "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
                  std::to_string(count) +
                  ") INSERT INTO T SELECT i, 'name ' || i, i * 0.25, "
                  "'2009-01-14 10:30:00' FROM k;");
}

bool ReadRecordsByKey(sqlite3_stmt* select, int count) {
    std::string name, created;
    double key = 0, price = 0;
    for (int i = 1; i <= count; ++i) {
        sqlite3_bind_double(select, 1, i);
        if (sqlite3_step(select) != SQLITE_ROW)
            return false;
        key = sqlite3_column_double(select, 0);
        name.assign(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                    static_cast<size_t>(sqlite3_column_bytes(select, 1)));
        price = sqlite3_column_double(select, 2);
        created.assign(reinterpret_cast<const char*>(sqlite3_column_text(select, 3)),
                       static_cast<size_t>(sqlite3_column_bytes(select, 3)));
        sqlite3_reset(select);
    }
    // Keeps the reads from being optimised away.
    [[maybe_unused]] static volatile double sink;
    sink = key + price + static_cast<double>(name.size() + created.size());
    return true;
}

} // namespace bench
