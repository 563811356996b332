// The configuration table's rows as the tree reader meets them: each input line is one row of
// the global profile, "TYPE|NAME|VALUE|PARENT" (PARENT a row number of the input, or a key
// text; anything else is no parent), written into the table with bound values and read into a
// configuration. Every table must load or fail with its log lines, never crash or hang.
#include "configuration/configuration.h"
#include "fuzz_support.h"
#include "tools/database_setup.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGlobalProfile = 2;
constexpr double kFirstKey = 1000;

struct Database {
    std::string file;
    std::string connect;
};

const Database& TheDatabase() {
    static const Database database = [] {
        fuzzsupport::EnterWorkDirectory();
        tools::DatabaseSetup setup;
        setup.folder = "db";
        const auto made = tools::CreateDatabase(setup);
        return Database{made.database_file, made.connect_string + ";User ID=" + made.login +
                                                ";Password=" + made.password};
    }();
    return database;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|'))
        fields.push_back(field);
    fields.resize(4);
    return fields;
}

// A parent text: "#n" names the input's row n, a number is a key as it stands.
double ParentKey(const std::string& text) {
    if (!text.empty() && text[0] == '#')
        return kFirstKey + std::atoi(text.c_str() + 1);
    char* end = nullptr;
    const double key = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? key : 0.00001;
}

void WriteRows(const std::string& file, const std::string& input) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "BEGIN; DELETE FROM CONFIGURATION2 WHERE PROFILE >= 2", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       -1, &insert, nullptr);
    std::istringstream lines(input);
    std::string line;
    for (int row = 0; std::getline(lines, line) && row < 200; ++row) {
        const std::vector<std::string> fields = Split(line);
        sqlite3_bind_double(insert, 1, kFirstKey + row);
        sqlite3_bind_int(insert, 2, kGlobalProfile);
        sqlite3_bind_text(insert, 3, fields[0].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, fields[1].c_str(), -1, SQLITE_TRANSIENT);
        if (fields[2] == "NULL")
            sqlite3_bind_null(insert, 5);
        else
            sqlite3_bind_text(insert, 5, fields[2].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 6, ParentKey(fields[3]));
        sqlite3_step(insert); // a row the table refuses is simply not there
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Database& database = TheDatabase();
    WriteRows(database.file, std::string(reinterpret_cast<const char*>(data), size));
    Configuration configuration;
    const CComBSTR connect{std::string_view(database.connect)};
    if (configuration.Init(connect, CComBSTR(u"CONFIGURATION2"), -1, false))
        configuration.Load("GLOBAL", false);
    return 0;
}
