#include "types/module_net_base.h"

#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The current context changes for a tagged context and for null only, and the previous one comes
// back; the state is found by its number only on the thread of its call in progress.
TEST(ModuleNetBase, TheContextOfTheCallInProgress) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    VTL_DB_WD outer;
    outer.setCU(session.p);
    VTL_DB_WD inner;
    inner.setCU(session.p);
    char untagged[sizeof(VTL_DB_WD)] = {};

    CModuleNetBase state;
    const std::int64_t number = state.GetNumber();
    std::string out = "old";
    EXPECT_EQ(state.Substitute("text", out), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(state.CallFunction("___Return_0", nullptr), -1);
    EXPECT_EQ(CModuleNetBase::CallInProgress(number), nullptr);

    EXPECT_EQ(state.SetContext(&outer), nullptr);
    EXPECT_EQ(CModuleNetBase::CallInProgress(number), &state);
    EXPECT_EQ(state.SetContext(&inner), &outer);
    EXPECT_EQ(state.SetContext(reinterpret_cast<VTL_DB_WD*>(untagged)), &inner);
    CModuleNetBase* seen = &state;
    std::thread([&] { seen = CModuleNetBase::CallInProgress(number); }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(state.Substitute("text", out), 0);
    EXPECT_EQ(out, "text");
    EXPECT_EQ(state.SetContext(&outer), &inner);
    EXPECT_EQ(state.SetContext(nullptr), &outer);
    EXPECT_EQ(CModuleNetBase::CallInProgress(number), nullptr);

    std::int64_t gone = 0;
    {
        CModuleNetBase other;
        gone = other.GetNumber();
        other.SetContext(&outer);
        EXPECT_NE(gone, number);
    }
    EXPECT_EQ(CModuleNetBase::CallInProgress(gone), nullptr);
}

} // namespace
