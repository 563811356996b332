#pragma once
// "___WriteCOnfiguration" (argument, substituted: an optional "-publish", then a type name, an
// attribute name and a value): writes the attribute of the configured type through the object
// model, and publishes it when asked (without a value: publishes only). 0 written, also when a
// value is missing without "-publish" (nothing written); -1 no tagged context, an empty argument
// or a missing name; -2 a protected attribute; -3 the write failed. Its messages (log code 1234)
// call it "___WriteConfiguration". Without "-publish" the change is kept for the session's end,
// which saves it: a save that fails there is told to the user and logged (2128) with the
// database's reason, the change is lost, and the rest of the end runs.

#include "functions/framework/public_func_vtl.h"

class CWriteConfiguration_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
