// The element import of a package beside the export that made it, in the same run, for 200, 800
// and 3,200 parts (the export also for 12,800): a demo database holds the parts (element type
// DEMO.PART), each with a history row, every part but the first linked below another, ten to a part
// (a tree of ten branches). The export: the logged-in demo user's session selects every part and
// runs the export's steps as the client's dialogs would answer them (every element type followed,
// the package into the database's folder), so that every part is a master element. The import: a
// second demo database, its key table moved on, takes the package with "___ImportExecute" and
// imports every master element with its structure ("___ImportElement -struct -silent" for each, as
// the README's import line does); every part, link and history row must arrive. The finish: the
// element import again over the staging tables of a complete import, as the README's finishing
// line runs it; nothing changes. The wall and CPU ratios are printed at the end (goals: 800
// parts at most 4.5x 200 parts, 3,200 at most 4.5x 800, the export of 12,800 parts at most 4.2x
// that of 3,200, and the import of 800 parts within 3x their export), and the finish of 3,200
// parts against its goal of a second.
#include "bench/bench_support.h"
#include "bench/ratio_report.h"
#include "dataobjects/named_selection.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/named_maps.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "script/vtl_db_wd.h"
#include "tools/server_connection.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kFirstPart = 900000;
constexpr int kFirstLink = 800000;
constexpr int kFirstHistory = 700000;
constexpr int kBranches = 10;

tools::DatabaseSetup DemoSetup() {
    tools::DatabaseSetup request = bench::WithDemoUser();
    request.demo_configuration = true;
    return request;
}

// A demo database with the parts, their history rows and their links.
struct PartsDatabase : bench::TempDatabase {
    explicit PartsDatabase(int parts) : TempDatabase(DemoSetup()) {
        const std::string count = std::to_string(parts);
        Exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + count +
             ") INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION, IDENT, STATUSKEY, "
             "OWNER, RIGHTS) SELECT " +
             std::to_string(kFirstPart) +
             " + i, 'DEMO.PART', 'Part ' || i, 'imported by the benchmark', 'PART-' || i, "
             "'00001', 'demo', 3 FROM k;"
             "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
             count + ") INSERT INTO HISTORY_PART (QELKEY, IDENT, REVISION) SELECT " +
             std::to_string(kFirstHistory) +
             " + i, 'PART-' || i, 'A' FROM k;"
             "WITH RECURSIVE k(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM k WHERE i < " +
             count +
             ") INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, "
             "RELATIONSHIP_ID, OWNER) SELECT " +
             std::to_string(kFirstLink) + " + i, " + std::to_string(kFirstPart) + " + (i + " +
             std::to_string(kBranches - 2) + ") / " + std::to_string(kBranches) + ", " +
             std::to_string(kFirstPart) + " + i, 'DEMO.XREF.PART', 'demo' FROM k;");
    }
};

// The record function of the export's data documents, which the demo's module would give.
class WriteRecord : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char*, const char*) override {
        return CallPublic(context, "___RecordBuffer", "writeXml __CURRENT__", nullptr);
    }
};

CComPtr<CVANTRELUser> DemoSession(const tools::DatabaseSetupResult& setup) {
    CComPtr<CVANTRELUser> session = bench::LoggedInDemoSession(setup);
    if (session == nullptr)
        return nullptr;
    auto function =
        std::make_unique<WriteRecord>(session->GetInternalFunctions(), "WriteXMLRecord", 0);
    if (session->GetInternalFunctions()->add(function.get()) != 0)
        return nullptr;
    function.release();
    return session;
}

int Call(CVANTRELUser& session, VTL_DB_WD& context, const char* function,
         const std::string& argument) {
    return session.CallInternalFunction(&context, function, argument.c_str(), nullptr);
}

// The count of the statement's first value.
long Count(const tools::DatabaseSetupResult& setup, const std::string& query) {
    _ConnectionPtr connection = tools::OpenServerConnection(setup);
    _RecordsetPtr rows = connection->Execute(CComBSTR(std::string_view(query)), nullptr, adCmdText);
    CComVariant count = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
    return SUCCEEDED(count.ChangeType(VT_I4)) ? count.lVal : -1;
}

// The exported package of each count of parts: the path of its ini file.
std::map<int, std::string>& Packages() {
    static std::map<int, std::string> packages;
    return packages;
}

// The database of the parts of each count, kept to the end of the run for its package.
std::map<int, std::unique_ptr<PartsDatabase>>& Sources() {
    static std::map<int, std::unique_ptr<PartsDatabase>> sources;
    return sources;
}

// Exports every part of the database into its folder; the package's ini file, empty on failure.
std::string ExportParts(const PartsDatabase& database, int parts) {
    CComPtr<CVANTRELUser> session = DemoSession(database.setup);
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    if (session == nullptr || FAILED(session->GetFolder(CComBSTR(u"ELEMENT"), &folder)) ||
        FAILED(folder->CreateSelection(&selection)))
        return "";
    selection->And(CComBSTR(std::string_view("QELKEY > " + std::to_string(kFirstPart))));
    LONG count = 0;
    CComPtr<IRecordBuffer> root;
    if (FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)) || count != parts ||
        FAILED(selection->GetRecordAt(0, &root)))
        return "";
    NamedSelection& named = *session->GetNamedSelectionRegistry();
    named.Selection_Create(folder, "S");
    named.AddSelection("S", selection);
    VTL_DB_WD context;
    context.setCU(session.p);
    context.setIRecordBuffer(root);
    // The dialog of the element types to follow answers as the client's does by default: all.
    Call(*session, context, "___ExportDlg", "S EXP -sele");
    INamedMaps& maps = *session->GetNamedMaps();
    const char* available = maps.GetValue("EXP", "availableEtypesMap");
    if (available == nullptr)
        return "";
    const std::string follow = maps.CreateAnonymous();
    const std::string followAll = maps.CreateAnonymous();
    maps.VisitCopy(available, [&](const std::string& type, const std::string& value) {
        maps.SetValue(follow, type, value);
        maps.SetValue(followAll, type, value);
    });
    maps.SetValue("EXP", "EntityTypes", follow);
    maps.SetValue("EXP", "EntityTypesAll", followAll);
    if (Call(*session, context, "___ExportCollect", "EXP -noconfirm") != 0)
        return "";
    maps.SetValue("EXP", "outputDirectory", database.folder.string());
    maps.SetValue("EXP", "outputFileName", "parts");
    maps.SetValue("EXP", "exportDesc", "the benchmark's parts");
    if (Call(*session, context, "___ExportExecute", "EXP") != 0)
        return "";
    const char* package = maps.GetValue("EXP", "exportOutputDirectory");
    const std::string ini =
        package != nullptr ? (std::filesystem::path(package) / "VANTREL_Export.ini").string() : "";
    Call(*session, context, "___ExportDataObjectDestroy", "EXP");
    return ini;
}

void Export(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    auto& source = Sources()[parts];
    for (auto _ : state) {
        state.PauseTiming();
        source = std::make_unique<PartsDatabase>(parts);
        state.ResumeTiming();
        Packages()[parts] = ExportParts(*source, parts);
        if (Packages()[parts].empty())
            return state.SkipWithError("the export failed");
    }
    state.SetItemsProcessed(state.iterations() * parts);
}

// A database that took the package of the parts, with the session that imported it.
struct Imported {
    std::unique_ptr<bench::TempDatabase> database;
    CComPtr<CVANTRELUser> session;
    std::string staging; // the elements staging table
};

// The database of the parts of each count imported last, kept to the end of the run for the
// finish.
std::map<int, Imported>& Targets() {
    static std::map<int, Imported> targets;
    return targets;
}

// The package of the parts, exported first when no benchmark of the export made it; empty when
// the export fails.
const std::string& Package(int parts) {
    if (Packages()[parts].empty()) {
        Sources()[parts] = std::make_unique<PartsDatabase>(parts);
        Packages()[parts] = ExportParts(*Sources()[parts], parts);
    }
    return Packages()[parts];
}

// The README's element import line over the staging table, in the session.
int ImportMasters(CVANTRELUser& session, const std::string& staging) {
    VTL_DB_WD context;
    context.setCU(&session);
    return Call(session, context, "___ForAllRela",
                "db=" + staging + " \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent");
}

// Whether every part, link and history row arrived once.
bool ArrivedWhole(const Imported& target, int parts) {
    const tools::DatabaseSetupResult& setup = target.database->setup;
    const std::string range =
        " BETWEEN " + std::to_string(kFirstPart) + " AND " + std::to_string(kFirstPart + parts);
    return Count(setup, "SELECT COUNT(*) FROM ELEMENT WHERE QELKEY" + range) == parts &&
           Count(setup, "SELECT COUNT(*) FROM XREF_ELEMENT WHERE CHILD_QELKEY" + range) ==
               parts - 1 &&
           Count(setup, "SELECT COUNT(*) FROM HISTORY_PART WHERE IDENT LIKE 'PART-%'") == parts;
}

// A new demo database with its key table moved on and the import map naming the package, ready
// for the import; no session when the login fails.
Imported NewTarget(const std::string& package) {
    Imported target;
    target.database = std::make_unique<bench::TempDatabase>(DemoSetup());
    target.session = DemoSession(target.database->setup);
    if (target.session == nullptr)
        return target;
    VTL_DB_WD context;
    context.setCU(target.session.p);
    Call(*target.session, context, "___YRQCmd", "UPDATE QELKEY SET QELKEY = QELKEY + 1000000");
    Call(*target.session, context, "___Map", "create IMP");
    target.session->GetNamedMaps()->SetValue("IMP", "ImportPackageFile", package);
    return target;
}

// Stages the package in the target and imports every master element with its structure; the
// elements staging table, empty when the package was not staged.
std::string ImportInto(Imported& target) {
    VTL_DB_WD context;
    context.setCU(target.session.p);
    if (Call(*target.session, context, "___ImportExecute", "IMP -silent") != 0)
        return "";
    const char* staging = target.session->GetNamedMaps()->GetValue("IMP", "ALLELEMENTS_Table");
    target.staging = staging != nullptr ? staging : "";
    ImportMasters(*target.session, target.staging);
    return target.staging;
}

void Import(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    const std::string& package = Package(parts);
    if (package.empty())
        return state.SkipWithError("no package");
    for (auto _ : state) {
        state.PauseTiming();
        // Made and let go while the clock stands.
        Targets().erase(parts);
        Imported target = NewTarget(package);
        if (target.session == nullptr)
            return state.SkipWithError("no session");
        state.ResumeTiming();
        if (ImportInto(target).empty())
            return state.SkipWithError("the package was not staged");
        state.PauseTiming();
        if (!ArrivedWhole(target, parts))
            return state.SkipWithError("the package did not arrive whole");
        Targets()[parts] = std::move(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * parts);
}

// The finishing line over a complete import: nothing is missing, so nothing changes.
void Finish(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    if (Targets()[parts].session == nullptr) {
        const std::string& package = Package(parts);
        if (package.empty())
            return state.SkipWithError("no package");
        Targets()[parts] = NewTarget(package);
        if (Targets()[parts].session == nullptr || ImportInto(Targets()[parts]).empty() ||
            !ArrivedWhole(Targets()[parts], parts))
            return state.SkipWithError("the package was not imported");
    }
    Imported& target = Targets()[parts];
    for (auto _ : state) {
        ImportMasters(*target.session, target.staging);
        state.PauseTiming();
        if (!ArrivedWhole(target, parts))
            return state.SkipWithError("the finish changed the import");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * parts);
}

BENCHMARK(Export)->Arg(200)->Arg(800)->Arg(3200)->Arg(12800)->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(Import)->Arg(200)->Arg(800)->Arg(3200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Finish)->Arg(200)->Arg(800)->Arg(3200)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const int result =
        bench::RunWithRatios(argc, argv,
                             {{"Import/800/iterations:1", "Import/200/iterations:1", 4.5},
                              {"Import/3200/iterations:1", "Import/800/iterations:1", 4.5},
                              {"Export/800/iterations:1", "Export/200/iterations:1", 0},
                              {"Export/3200/iterations:1", "Export/800/iterations:1", 0},
                              {"Export/12800/iterations:1", "Export/3200/iterations:1", 4.2},
                              {"Import/800/iterations:1", "Export/800/iterations:1", 3.0}},
                             {{"Finish/3200/iterations:1", 1.0}});
    // The imported databases' sessions end before the library's own statics do.
    Targets().clear();
    return result;
}
