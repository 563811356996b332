/*
 * Tells tagged contexts from other pointers; the NUL counts too, so "VTL_DB_WDX" fails at index 9.
 */
#include "script/vtl_db_wd_tag.h"

namespace script {

bool is_vtl_db_wd(const void* context) {
    if (context == nullptr)
        return false;
    const char* bytes = static_cast<const char*>(context);
    for (int i = 0; i < kVtlDbWdTagSize; ++i) {
        if (bytes[i] != kVtlDbWdTag[i])
            return false;
    }
    return true;
}

} // namespace script
