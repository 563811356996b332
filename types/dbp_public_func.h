#pragma once
// The public functions that a procedure module declares: CDbpPublicFuncList, the module's table
// (owned by the module's context and deleted with its procedure module), and CPublicFuncDBP, one
// declaration standing for a procedure of the module or for any function reached through the
// session's dispatcher. Used on the session's calling thread only.

#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"

#include <cstdio>
#include <string>

struct ISession;
struct VTL_DB_WD;

class CDbpPublicFuncList : public CPublicFuncList {
public:
    // Keeps the module's context (not owned; it owns the table) and stores the session into it.
    CDbpPublicFuncList(ISession* session, VTL_DB_WD* context);
    ~CDbpPublicFuncList() override;

    // The procedure module's context.
    VTL_DB_WD* GetContext() const { return m_context; }

private:
    VTL_DB_WD* m_context;
};

class CPublicFuncDBP : public CPublicFuncVTL {
public:
    // The flags are those of the declaration's rights letters.
    CPublicFuncDBP(CDbpPublicFuncList* list, const char* name, int flags);
    ~CPublicFuncDBP() override;

    // Runs the target: the procedure of that name in the module (the context given is the
    // caller's copy of the module context), else the function of that name through the
    // session's dispatcher with the same context, argument and text. The call's result.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
    // The base's line with " \t-> target", the default argument in double quotes and a marker
    // for a procedure target: 0; -1 for no stream.
    int Print(FILE* stream) override;
    // The common state; unless it is final, the object model's state of the target is OR-ed in.
    int CheckCondition(VTL_DB_WD* context, const char* argument) override;
    // "name->target", followed by "[module path]" for a procedure target; kept until the target
    // becomes a procedure of the module (a declaration read before its procedure), then final.
    const char* GetName() override;

    const std::string& GetTarget() const { return m_target; }
    void SetTarget(const char* target);
    // Whether the target names a procedure of the module.
    bool TargetIsProcedure() const;

private:
    VTL_DB_WD* ModuleContext() const;

    std::string m_target;
    std::string m_displayName;
    bool m_displayNameHasModule = false;
};
