// The data-access layer beside the raw sqlite3 API on the same database file in the same run:
// reading 100,000 rows of five columns through a Recordset, and inserting 10,000 rows through a
// prepared Command with five parameters in one transaction. The wall and CPU ratios to the raw
// API are printed at the end.
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "platform/ado/command.h"
#include "platform/ado/connection.h"
#include "platform/ado/field.h"
#include "platform/ado/parameter.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_variant.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kReadRows = 100000;
constexpr int kInsertRows = 10000;
constexpr const char* kSelect = "SELECT QELKEY, ID, NAME, AMOUNT, NOTE FROM R";
constexpr const char* kInsert = "INSERT INTO W (QELKEY, ID, NAME, AMOUNT, NOTE) VALUES (?,?,?,?,?)";

CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

// One database for the whole run: table R with the rows to read, table W to insert into.
struct Database : bench::TempDatabase {
    std::string connect_string;

    Database() {
        connect_string =
            setup.connect_string + ";User ID=" + setup.login + ";Password=" + setup.password;
        Exec("CREATE TABLE R (QELKEY DECIMAL(18,5) PRIMARY KEY, ID INT, NAME VARCHAR(80), "
             "AMOUNT FLOAT, NOTE NVARCHAR(40));"
             "CREATE TABLE W (QELKEY DECIMAL(18,5) PRIMARY KEY, ID INT, NAME VARCHAR(80), "
             "AMOUNT FLOAT, NOTE NVARCHAR(40));"
             "BEGIN;"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
             "INSERT INTO R SELECT i + 0.00001 * (i % 1000), i, 'name of row ' || i, "
             "i * 0.25, 'Notiz ' || i FROM n;"
             "COMMIT;");
    }

    // A raw connection opened as the layer opens its own: no mutex, a busy wait, foreign keys.
    sqlite3* OpenLikeLayer() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(setup.database_file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(db, 30000);
        sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        return db;
    }
};

Database& TheDatabase() {
    static Database database;
    return database;
}

_ConnectionPtr OpenLayer() {
    _ConnectionPtr connection;
    connection.CreateInstance("ADODB.Connection");
    connection->Open(B(TheDatabase().connect_string), B(""), B(""), adOptionUnspecified);
    return connection;
}

void ReadRecordset(benchmark::State& state) {
    _ConnectionPtr connection = OpenLayer();
    for (auto _ : state) {
        _RecordsetPtr rs = connection->Execute(B(kSelect), nullptr, adCmdText);
        FieldsPtr fields = rs->GetFields();
        std::vector<FieldPtr> columns;
        for (LONG i = 0; i < 5; ++i)
            columns.push_back(fields->GetItem(CComVariant(i)));
        long rows = 0;
        while (!rs->GetEOF()) {
            for (FieldPtr& column : columns) {
                VARIANT value;
                column->get_Value(&value);
                benchmark::DoNotOptimize(value);
                VariantClear(&value);
            }
            ++rows;
            rs->MoveNext();
        }
        if (rows != kReadRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kReadRows);
}

void ReadRaw(benchmark::State& state) {
    sqlite3* db = TheDatabase().OpenLikeLayer();
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
        long rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const double key = sqlite3_column_double(stmt, 0);
            const int id = sqlite3_column_int(stmt, 1);
            std::string name(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)),
                             static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
            const double amount = sqlite3_column_double(stmt, 3);
            std::string note(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)),
                             static_cast<size_t>(sqlite3_column_bytes(stmt, 4)));
            benchmark::DoNotOptimize(key);
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(name);
            benchmark::DoNotOptimize(amount);
            benchmark::DoNotOptimize(note);
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != kReadRows)
            state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kReadRows);
}

std::string Name(int i) {
    return "name of row " + std::to_string(i);
}

void InsertCommand(benchmark::State& state) {
    _ConnectionPtr connection = OpenLayer();
    _CommandPtr insert;
    insert.CreateInstance("ADODB.Command");
    insert->PutRefActiveConnection(connection);
    insert->PutCommandText(B(kInsert));
    insert->PutCommandType(adCmdText);
    insert->PutPrepared(VARIANT_TRUE);
    ParametersPtr parameters = insert->GetParameters();
    _ParameterPtr key =
        insert->CreateParameter(B("QELKEY"), adNumeric, adParamInput, 0, CComVariant());
    key->PutPrecision(18);
    key->PutNumericScale(5);
    _ParameterPtr id = insert->CreateParameter(B("ID"), adInteger, adParamInput, 0, CComVariant());
    _ParameterPtr name =
        insert->CreateParameter(B("NAME"), adVarChar, adParamInput, 80, CComVariant());
    _ParameterPtr amount =
        insert->CreateParameter(B("AMOUNT"), adDouble, adParamInput, 0, CComVariant());
    _ParameterPtr note =
        insert->CreateParameter(B("NOTE"), adVarWChar, adParamInput, 40, CComVariant());
    parameters->Append(key);
    parameters->Append(id);
    parameters->Append(name);
    parameters->Append(amount);
    parameters->Append(note);
    for (auto _ : state) {
        state.PauseTiming();
        connection->Execute(B("DELETE FROM W"), nullptr, adCmdText | adExecuteNoRecords);
        state.ResumeTiming();
        connection->BeginTrans();
        const CComVariant note_text(B("Notiz"));
        for (int i = 1; i <= kInsertRows; ++i) {
            CComVariant name_text;
            name_text.vt = VT_BSTR;
            name_text.bstrVal = B(Name(i)).Detach();
            key->put_Value(CComVariant(i + 0.5));
            id->put_Value(CComVariant(static_cast<LONG>(i)));
            name->put_Value(name_text);
            amount->put_Value(CComVariant(i * 0.25));
            note->put_Value(note_text);
            insert->Execute(nullptr, nullptr, adCmdText | adExecuteNoRecords);
        }
        connection->CommitTrans();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

void InsertRaw(benchmark::State& state) {
    sqlite3* db = TheDatabase().OpenLikeLayer();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM W", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 1; i <= kInsertRows; ++i) {
            const std::string name = Name(i);
            sqlite3_bind_double(stmt, 1, i + 0.5);
            sqlite3_bind_int(stmt, 2, i);
            sqlite3_bind_text(stmt, 3, name.data(), static_cast<int>(name.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_double(stmt, 4, i * 0.25);
            sqlite3_bind_text(stmt, 5, "Notiz", 5, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

BENCHMARK(ReadRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertCommand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv, {{"ReadRecordset", "ReadRaw", 1.3}, {"InsertCommand", "InsertRaw", 0}});
}
