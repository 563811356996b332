#include "jobs/status.h"

const char* STATUS::GetStatusNameByKey(const char*) {
    // The table holds no status, so no key matches.
    return nullptr;
}
