#include "script/builtin_variables.h"

#include "base/product_identity.h"
#include "script/qelenv.h"

#include <cstdio>
#include <string>

namespace {

// Plain sets: a read-only variable refuses the value and keeps its own.
void SetExported(QELENV& env, const std::string& text) {
    env.put(text.c_str());
    env.setExportVar(text.c_str());
}

} // namespace

void env_setbuiltins(QELENV& env) {
    if (!env.get("_DS"))
        SetExported(env, "_DS=\\");
    if (!env.get("_PF"))
        SetExported(env, "_PF=w32");
    const CProductIdentity* product = CProductIdentity::GetInstance();
    const int major = product->GetMajorVersion();
    const int minor = product->GetMinorVersion();
    char number[32];
    SetExported(env, std::string("_VTLVER=") + product->GetVersionNumberText());
    std::snprintf(number, sizeof number, "%d", major);
    SetExported(env, std::string("_VTLHVER=") + number);
    std::snprintf(number, sizeof number, "%d%02d", major, minor);
    SetExported(env, std::string("_VTLXVER=") + number);
    std::snprintf(number, sizeof number, "%02d", minor);
    SetExported(env, std::string("_VTLLVER=") + number);
}
