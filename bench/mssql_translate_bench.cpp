// Translating the Transact-SQL texts of a record write and a few typical queries into SQLite's
// terms, each text on its own: the staging insert of an update, the staged UPDATE, the reads of a
// record and of the user's groups, a clean-up with DATEDIFF and a catalogue query.
#include "platform/dbserver/mssql_translator.h"

#include <benchmark/benchmark.h>

#include <iterator>

namespace {

constexpr const char* kTexts[] = {
    "insert into DML_TEMP values ('UPDATE DOCS SET NAME=''changed a'' WHERE  NAME=''name 1'' AND "
    "QELKEY=1.00000;',999,'UPDATE','DOCS','QELKEY=1.00000');",
    "UPDATE DOCS SET NAME='changed a' WHERE  NAME='name 1' AND QELKEY=1.00000;",
    "SELECT * FROM DOCS WHERE QELKEY=3",
    "SELECT VTL_USER.USERID,USER_GROUP.GROUPID FROM VTL_USER,USER_GROUP,XREF_USER WHERE "
    "XREF_USER.CHILD_QELKEY = USER_GROUP.QELKEY AND XREF_USER.PARENT_QELKEY = VTL_USER.QELKEY AND "
    "UPPER(VTL_USER.USERID) = UPPER('demo')",
    "DELETE from DML_LOG where DATEDIFF(mi,CREATE_DATE,GETDATE()) > 30",
    "select id from sysobjects where id = object_id(N'[DML_TEMP]') and OBJECTPROPERTY(id, "
    "N'IsUserTable') = 1",
};

void Translate(benchmark::State& state) {
    const char* text = kTexts[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::dbserver::TranslateMSSqlStatement(text));
}
BENCHMARK(Translate)->DenseRange(0, std::size(kTexts) - 1);

} // namespace

BENCHMARK_MAIN();
