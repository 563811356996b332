// A function declared in an element type's procedure module, called by name through the session's
// object model again and again from the same context (a folder and a record), so that the module
// comes from the result cache; against the floor: DbqModuleCall of the same name on the module's
// own context. Beside them, the search that a first call makes (the cache left out), and the
// first call's own time as a counter.
#include "bench/ratio_report.h"
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "configuration/configuration_lock.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/dbq_writer.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"
#include "types/dbq_module.h"
#include "types/module_dbq.h"
#include "types/object_model.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kFunction = "BENCH_F";

// A logged-in session of a new database whose element type BENCH_TYPE has one procedure module
// declaring BENCH_F, and a context on a record of a folder of that type.
struct Setting {
    Setting() {
        tools::DatabaseSetup setup;
        setup.folder = directory.file("db");
        setup.demo_user = "demo";
        const tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
        setenv("VANTREL_KEYFILE", made.key_file.c_str(), 1);
        session = CVANTRELUser::Create();
        const std::string start = "-DVTLETC='" + directory.file("db") + "'";
        session->SetStartOptions(start.c_str());
        session->SetName(u"demo");
        if (session->Login(CComBSTR(std::string_view(made.demo_password))) != S_OK)
            throw std::runtime_error("the demo user cannot log in");

        const std::string file = directory.file("bench.dbq");
        testsupport::DbqWriter()
            .Header()
            .Function(kFunction, "P_BENCH", "")
            .Procedure("P_BENCH")
            .Return("0")
            .EndList()
            .End()
            .Save(file);
        Configure(file);
        delete session->GetObjectModel();
        model = new CObjectModel(session.p); // owned by the session

        context.setCU(session.p);
        context.setIRecordBuffer(&record);
        context.setIFolder(&folder);
        VTL_DB_WD copy(&context);
        module = dynamic_cast<CModuleDbq*>(model->SearchFunction(&copy, kFunction).second);
        if (module == nullptr)
            throw std::runtime_error("the element type's module is not found");
    }

    // The element type and its module in the session's own profile, not recorded for saving.
    void Configure(const std::string& file) {
        Configuration& configuration = *session->GetConfigurationTree();
        configuration::ConfigurationLock lock(configuration.GetCriticalSection());
        CConfigChangeSet& changes = configuration.GetChangeSet();
        const bool suspended = changes.IsRecordingSuspended();
        changes.SetTracking(true);
        CConfigComponent* root = configuration.GetRoot()->ResolvePath("/QEL:vuv", true, false, 0);
        CConfigComponent* types = root->FindChildComponent("EntityTypes", true, false, 0);
        CConfigComponent* module = types->CreateChild("BENCH_TYPE", false, 0)
                                       ->CreateChild("Modules", false, 0)
                                       ->CreateChild("Procedures", false, 0);
        module->SetAttributeValue("Type", "DBQ", 0);
        module->SetAttributeValue("ModuleName", file, 0);
        root->FindChildComponent("EntityTypesStructure", true, false, 0)
            ->SetAttributeValue("1", "BENCH_TYPE", 0);
        changes.SetTracking(suspended);
    }

    testsupport::TempDir directory;
    // The folder of the record: its name, its entity type and the field "FILE_TYPE".
    testsupport::FolderDouble folder{"BENCH_FOLDER", "BENCH_TYPE", true};
    // A record of the folder whose file type names no configured document type.
    testsupport::RecordDouble record{folder, "BENCH_DOC", "BENCH_TYPE"};
    CComPtr<CVANTRELUser> session;
    CObjectModel* model = nullptr;
    CModuleDbq* module = nullptr;
    VTL_DB_WD context;
};

void BM_ObjectModelCallCached(benchmark::State& state) {
    Setting setting;
    CObjectModel* model = setting.session->GetObjectModel();
    // A new object model: the first call searches.
    delete model;
    model = new CObjectModel(setting.session.p);
    const auto start = std::chrono::steady_clock::now();
    model->CallFunction(&setting.context, kFunction, nullptr, nullptr);
    state.counters["first_call_us"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            model->CallFunction(&setting.context, kFunction, nullptr, nullptr));
}
BENCHMARK(BM_ObjectModelCallCached);

// The floor: the module's own call of the declared function.
void BM_DbqModuleCallFloor(benchmark::State& state) {
    Setting setting;
    VTL_DB_WD& moduleContext = setting.module->GetModuleContext();
    const int length = static_cast<int>(std::strlen(kFunction));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DbqModuleCall(&moduleContext, kFunction, length, nullptr, nullptr));
}
BENCHMARK(BM_DbqModuleCallFloor);

// What a call that misses the cache adds: the search along the folder, document and element
// types.
void BM_SearchUncached(benchmark::State& state) {
    Setting setting;
    CObjectModel* model = setting.session->GetObjectModel();
    for (auto _ : state) {
        VTL_DB_WD copy(&setting.context);
        benchmark::DoNotOptimize(model->SearchFunction(&copy, kFunction));
    }
}
BENCHMARK(BM_SearchUncached);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_ObjectModelCallCached", "BM_DbqModuleCallFloor", 2.0}});
}
