#pragma once
// The three substitution lists every session owns: the normal list (every substitution function,
// in its fixed search order, those of higher rooms included; warns about calls nobody takes), the
// database-specific list and the text-dictionary list (both quiet). They differ only in the
// functions their constructors add.

#include "script/subst_func_list.h"

#include <memory>

struct ISession;

// The functions of the normal list whose classes live in rooms above this one: the session hands
// their makers to the list, which adds each function at its place in the search order. A maker
// left null adds nothing.
struct SubstFuncMakers {
    using Maker = std::unique_ptr<SubstFunc> (*)(SubstFuncList* owner);
    // The named maps ("map"), after the view-parent calls.
    Maker namedMap = nullptr;
    // The named record buffers ("recordbuffer"), right after the named maps.
    Maker recordBuffer = nullptr;
    // The text results of public functions ("call"), after the general calls and before the
    // database-specific tokens.
    Maker callStringFunc = nullptr;
};

class SubstFuncListNormal : public SubstFuncList {
public:
    SubstFuncListNormal(ISession* user, const SubstFuncMakers& above);
};

class SubstFuncListDBSpec : public SubstFuncList {
public:
    explicit SubstFuncListDBSpec(ISession* user);
};

class SubstFuncListUTex : public SubstFuncList {
public:
    explicit SubstFuncListUTex(ISession* user);
};
