#pragma once
// "___SetFilePropsDirty" and "___SetNewerVersionExists" (argument, substituted: "true" or "1",
// "false" or "0", case ignored, blanks around): set the flag field FILE_PROPS_DIRTY or
// NEWER_VERSION_EXISTS of the context's record to "1" or "0". Without raised kernel rights the
// field is set and the record written under a KernelRights guard; with them only the field is set
// (their holder writes the record). 0 done; -1 without a tagged context, for an argument that
// substitutes to nothing, or when the field or the record cannot be written; 1 the record has no
// such field; 2 any other value (nothing changes).

#include "functions/framework/public_func_vtl.h"

class CSetFilePropsDirty_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CSetNewerVersionExists_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
