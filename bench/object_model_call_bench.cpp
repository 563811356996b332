// A built-in function called by name through the session's object model, with a working-data
// context that has a folder, against the floor: the same function object's Execute called
// directly, then the same "Errorlevel=0" put into the session's environment. Between them, the
// built-in list's call alone.
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "platform/com/bstr.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"
#include "types/object_model.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Setting {
    Setting() : session(CVANTRELUser::Create()), objectModel(new CObjectModel(session.p)) {
        context.setCU(session.p);
        context.setIFolder(&folder);
    }
    // Only its name and entity type are asked on this road.
    testsupport::FolderDouble folder{"Documents", "QEL.DOC"};
    CComPtr<CVANTRELUser> session;
    std::unique_ptr<CObjectModel> objectModel;
    VTL_DB_WD context;
};

void BM_ObjectModelCall(benchmark::State& state) {
    Setting setting;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            setting.objectModel->CallFunction(&setting.context, "___Return_0", nullptr, nullptr));
}
BENCHMARK(BM_ObjectModelCall);

// The built-in list's own call path, without the object model: what the dispatch adds is the
// difference to BM_ObjectModelCall.
void BM_BuiltInListCall(benchmark::State& state) {
    Setting setting;
    CPublicFuncList* functions = setting.session->GetInternalFunctions();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            functions->Call(&setting.context, "___Return_0", nullptr, nullptr));
}
BENCHMARK(BM_BuiltInListCall);

void BM_DirectExecuteFloor(benchmark::State& state) {
    Setting setting;
    CPublicFuncVTL* function = setting.session->GetInternalFunctions()->Find("___Return_0");
    QELENV& environment = setting.session->GetEnvironment();
    for (auto _ : state) {
        benchmark::DoNotOptimize(function->Execute(&setting.context, nullptr, nullptr));
        environment.put("Errorlevel=0", 10);
    }
}
BENCHMARK(BM_DirectExecuteFloor);

} // namespace

BENCHMARK_MAIN();
