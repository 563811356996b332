/*
 * Keeps the owning list for a function's life, logs when there is none, and reaches the session
 * only through that list.
 */
#include "script/subst_func.h"

#include "base/error_log.h"
#include "script/subst_func_list.h"

SubstFunc::SubstFunc(SubstFuncList* owner) : m_owner(owner) {
    if (owner == nullptr)
        errplog(4712, "internal error! SubstFunc::SubstFunc() has no SubstituteFuncList");
}

int SubstFunc::usage(FILE*) const {
    return 0;
}

ISession* SubstFunc::getUser() const {
    return m_owner != nullptr ? m_owner->getUser() : nullptr;
}
