#pragma once
// The relation loops (argument: db=[FOLDER] criterion function [rest of line]): the records of the
// folder ("db=" alone: the context's own) that match the criterion become, one after the other,
// the current record of a child of the caller's context, in which the function is called with
// the rest of the line, as written, as argument and the call's text as text.
//   "___ForRela"      the first match only; the child keeps the caller's view only when exactly
//                     one record matched and the view has exactly one selected record, and holds
//                     the matched selection
//   "___ForAllRela"   every match, in the selection's order, until a called function asks for a
//                     break; the child keeps the caller's view and selection
//   "___ForRelaH", "___ForAllRelaH"  the same, but -97 and nothing called when the criterion also
//                     matches records the user may not read
// The first non-zero result of its calls (a record that cannot be read counts as -1, logged), the
// walk going on over every record all the same; 0 when every call answered 0 or nothing matched; -1
// (logged, 3670) for a context that is not a working-data context (a null context is none and
// passes), an empty or refused argument, no function name, neither folder nor criterion, or no
// folder; -1 when the query fails. Every variant names itself "___ForRela" in its log lines.

#include "functions/framework/public_func_vtl.h"

#include <string>

struct ISession;
struct IVantrelFolder;

// The shared walk of the four functions.
int forrela_walk(CPublicFuncVTL& function, VTL_DB_WD* context, const char* argument,
                 const char* text, bool firstOnly, bool refuseHidden);
// The folder of the loop: the session's folder of that name, or without a name the context's own
// (a reference for the caller in *folder). 0; -2 without a name and without a working-data
// context; -1 when there is none.
int ForRela_GetFolder(ISession* session, VTL_DB_WD* context, const std::string& name,
                      IVantrelFolder** folder);

class CForRela_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CForAllRela_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CForRelaH_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CForAllRelaH_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
