#pragma once
// The three substitution lists every session owns: the normal list (every substitution function,
// in its fixed search order; warns about calls nobody takes), the database-specific list and the
// text-dictionary list (both quiet). They differ only in the functions their constructors add.

#include "script/subst_func_list.h"

struct ISession;

class SubstFuncListNormal : public SubstFuncList {
public:
    explicit SubstFuncListNormal(ISession* user);
};

class SubstFuncListDBSpec : public SubstFuncList {
public:
    explicit SubstFuncListDBSpec(ISession* user);
};

class SubstFuncListUTex : public SubstFuncList {
public:
    explicit SubstFuncListUTex(ISession* user);
};
