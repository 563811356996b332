/*
 * Keeps a per-thread depth that construction raises and destruction lowers, refused levels
 * included.
 */
#include "database/view_nesting.h"

#include "base/error_log.h"

namespace database {

namespace {

thread_local int t_depth = 0;

} // namespace

// The 16th live object still passes; the 17th is too deep.
ViewNesting::ViewNesting(const char* operation) : m_tooDeep(++t_depth > kMaxDepth) {
    if (m_tooDeep)
        errplog(2155, "CDBObjDefView::%s: views nested deeper than %d levels; check the views",
                operation, kMaxDepth);
}

ViewNesting::~ViewNesting() {
    --t_depth;
}

} // namespace database
