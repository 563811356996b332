// The session's built-in function table: one object per registered name.
#include "functions/framework/internal_public_func.h"

#include "functions/framework/builtin_returns.h"
#include "functions/framework/errlog_func.h"

#include <memory>

namespace {

template <class Function> void Register(CPublicFuncList& table, const char* name, int flags) {
    auto function = std::make_unique<Function>(&table, name, flags);
    if (table.add(function.get()) == 0)
        function.release();
}

} // namespace

CInternalPublicFunc::CInternalPublicFunc(ISession* session) : CPublicFuncList(session) {
    Register<CReturn0_PubFunc>(*this, "___Return_0", 0x0);
    Register<CReturn1_PubFunc>(*this, "___Return_1", 0x0);
    Register<CReturn1_PubFunc>(*this, "OnExitVtlApp", 0x0);
    Register<CReturn1_PubFunc>(*this, "___NotInstalled", 0x0);
    Register<CErrLog_PubFunc>(*this, "___ErrLog", CPublicFuncVTL::kArgumentRequired);
}

CInternalPublicFunc::~CInternalPublicFunc() = default;
