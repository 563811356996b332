#pragma once
// "___FolderBar" and "___FolderStructure" (argument: a mode number 0 to 3, leading blanks
// skipped, none counting as 0): the session's folder bar, or its folder structure, shown by the
// client in that mode: the session's result; -1 and a log line (3120) for another number. Asked
// for their condition state ("check_cond3") they give the session's result for mode 3; for any
// other call-source keyword -1.

#include "functions/framework/public_func_vtl.h"

class CFolderBar_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CFolderStruct_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
