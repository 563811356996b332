#pragma once
// The lock functions on the record of the script context: "___Lock" checks the record out to the
// user (the lock bit L of RIGHTS set, OWNER the user), "___UnLock" lets the holder release it and
// "___ForceUnLock" lets a member of the force-unlock group release another user's lock. Each
// answers its own menu condition: with a call-source keyword as its text it changes nothing and
// gives 1 for "check_cond2" when a real call would act, else 0.
//
// A real call takes no argument (-1 and a line with code 3880 for one) and needs a record and
// USERID (else -1). The installation's hooks ("PreLock", "PreUnLock",
// "PostForceUnLockApplInstalled", "PostForceUnLock") are called with ApplLockErrMsg emptied
// first; a missing hook lets the call go on. The change is written under kernel rights with the
// record write that is guarded by the values read, so that of two callers at once only one
// changes the lock; a caller whose write finds the record changed reads it again and answers from
// what it finds, never 0 for a lock it did not get. Results as each Execute says.

#include "functions/framework/public_func_vtl.h"

class CLock_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // The record read again first. 0 locked now or by this user already; 1 locked by another
    // user; 2 not readable; 3 no W, 4 no L right on the entity type; 5 its file belongs to another
    // site (FILE_ORIG_AT) or is being handed on (FILE_ORIG_TO); 6 "PreLock" refused; -1 as above
    // or when the write fails; else the rights setter's code.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CUnLock_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // 0 released now or not locked; 1 locked by another user; 6 "PreUnLock" refused; -1 as
    // above or when the write fails; else the rights setter's code.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CForceUnLock_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // 0 released now (and "PostForceUnLock" gave 0) or not locked; 2 the condition
    // "isForceUnLockGrpMember" is not true for the context (an evaluation error is logged); 6
    // "PostForceUnLockApplInstalled" refused; 7 released but "PostForceUnLock" did not give 0; -1
    // as above or when the write fails; else the rights setter's code. "PostForceUnLock" runs
    // only after this call's own write released the lock.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
