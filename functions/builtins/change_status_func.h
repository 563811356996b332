#pragma once
// "___ChangeStatus" (argument: options and a target status, see change_status_words.h; text: the
// question of the choice dialog): changes the status of the context's record along one of the
// transitions that apply from its current status, chosen by id, by target, automatically or by
// the user, and publishes the choice in session variables (_ChangeStatusID, _ChangeStatusDesc,
// _ChangeStatusUID, _ChangeStatusLevel). 0 changed; the chosen index + 1 with "-sele"; -1 no
// context, no status field (QELS300), no entity type or nothing chosen; -40 the record may not
// change status here (QELS549); -10 nothing applies (QELS302) or fits under "-auto"; -20 the
// dialog chose nothing; -30 an unknown preset id in a nested silent call; else the result of the
// change. The nesting counter counts the calls running in the session.

#include "functions/framework/public_func_vtl.h"

class CChangeStatus_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
    // 0 when the record may change status at this site; -40 (QELS549) when not.
    virtual int CheckOriginLocation(VTL_DB_WD* context);
    // 0 when the record is not locked by another user; -40 (QELS549) when it is.
    virtual int CheckLock(VTL_DB_WD* context);

private:
    int m_nesting = 0;
};
