#include "functions/shell/commands/av_view_shell_funcs.h"

#include "base/error_log.h"
#include "base/product_identity.h"

namespace {

// The refusal of a viewer that came with the former product: the generation before this one.
int Refuse(const char* viewer) {
    const CProductIdentity* product = CProductIdentity::GetInstance();
    errplog(4718, "___Shell: %s() not supported with %s %d any more", viewer,
            product->GetFullTitle().c_str(), product->GetMajorVersion() - 1);
    return -1;
}

} // namespace

int av_view_ShellFunc::Execute(const char*) {
    return Refuse("av_view");
}

int zqvview_ShellFunc::Execute(const char*) {
    return Refuse("zqvview");
}
