#pragma once
// "___SetRights" (argument, substituted: blank-separated Owner=, Group=, World= or WorldGroup=,
// OwnerRights=, GroupRights=, DefaultRights=; see RightArgs): sets the owner, owner group, world
// group and rights bits of the context's record through the session's rights setter, which
// writes the record. Unknown words are logged (2473) and otherwise ignored. 0 done, or without a
// tagged context or argument; 1 the argument substitutes to nothing; -1 a name could not be
// stored; else the setter's result (1 to 3 a missing O, G or A right, 4 a field not set). With a
// call-source keyword as its text it answers its menu condition: 1 for "check_cond1" and
// "check_cond2" when the user holds O, G or A on the record's entity type, else 0.

#include "functions/framework/public_func_vtl.h"

class CSetRights_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
