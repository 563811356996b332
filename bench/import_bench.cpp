// The element import of a package beside the export that made it, in the same run, for 200 and
// 800 parts: a demo database holds the parts (element type DEMO.PART), each with a history row,
// every part but the first linked below the part of half its number (a tree). The export: the
// logged-in demo user's session selects every part and runs the export's steps as the client's
// dialogs would answer them (every element type followed, the package into the database's
// folder). The import: a second demo database, its key table moved on, takes the package with
// "___ImportExecute" and imports every master element with its structure ("___ImportElement
// -struct -silent" for each, as the README's import line does); every part, link and history row
// must arrive. The wall and CPU ratios are printed at the end (goals: 800 parts at most 4.5x 200
// parts, and the import of 800 parts within 3x their export).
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
             std::to_string(kFirstLink) + " + i, " + std::to_string(kFirstPart) + " + i / 2, " +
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
    selection->DoUpdate();
    LONG count = 0;
    CComPtr<IRecordBuffer> root;
    if (FAILED(selection->get_Count(&count)) || count != parts ||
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

void Import(benchmark::State& state) {
    const int parts = static_cast<int>(state.range(0));
    if (Packages()[parts].empty()) {
        Sources()[parts] = std::make_unique<PartsDatabase>(parts);
        Packages()[parts] = ExportParts(*Sources()[parts], parts);
    }
    if (Packages()[parts].empty())
        return state.SkipWithError("no package");
    // Made and let go while the clock stands.
    std::unique_ptr<bench::TempDatabase> made;
    CComPtr<CVANTRELUser> session;
    for (auto _ : state) {
        state.PauseTiming();
        session = nullptr;
        made = std::make_unique<bench::TempDatabase>(DemoSetup());
        const bench::TempDatabase& target = *made;
        session = DemoSession(target.setup);
        if (session == nullptr)
            return state.SkipWithError("no session");
        VTL_DB_WD context;
        context.setCU(session.p);
        Call(*session, context, "___YRQCmd", "UPDATE QELKEY SET QELKEY = QELKEY + 1000000");
        Call(*session, context, "___Map", "create IMP");
        session->GetNamedMaps()->SetValue("IMP", "ImportPackageFile", Packages()[parts]);
        state.ResumeTiming();
        if (Call(*session, context, "___ImportExecute", "IMP -silent") != 0)
            return state.SkipWithError("the package was not staged");
        const char* staging = session->GetNamedMaps()->GetValue("IMP", "ALLELEMENTS_Table");
        Call(*session, context, "___ForAllRela",
             std::string("db=") + (staging != nullptr ? staging : "") +
                 " \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent");
        state.PauseTiming();
        const std::string range =
            " BETWEEN " + std::to_string(kFirstPart) + " AND " + std::to_string(kFirstPart + parts);
        if (Count(target.setup, "SELECT COUNT(*) FROM ELEMENT WHERE QELKEY" + range) != parts ||
            Count(target.setup, "SELECT COUNT(*) FROM XREF_ELEMENT WHERE CHILD_QELKEY" + range) !=
                parts - 1 ||
            Count(target.setup, "SELECT COUNT(*) FROM HISTORY_PART WHERE IDENT LIKE 'PART-%'") !=
                parts)
            return state.SkipWithError("the package did not arrive whole");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * parts);
}

BENCHMARK(Export)->Arg(200)->Arg(800)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Import)->Arg(200)->Arg(800)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"Import/800/iterations:1", "Import/200/iterations:1", 4.5},
                                 {"Export/800/iterations:1", "Export/200/iterations:1", 0},
                                 {"Import/800/iterations:1", "Export/800/iterations:1", 3.0}});
}
