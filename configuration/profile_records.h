#pragma once
// The bound rows the profile manager reads: CProfileRecord (NAME, VALUE of a meta row of the
// configuration table) and CGroupRecord (USERID, GROUPID of a user and the user's active group).
// Each buffer holds its column whole; a NULL arrives as the empty text. Read only.

#include "platform/ado/record_binding.h"

class CProfileRecord : public CADORecordBinding {
public:
    std::vector<ADO_BINDING_ENTRY> GetADOBindingEntries() override;

    const char* GetName() const { return m_NAME; }
    const char* GetValue() const { return m_VALUE; }

private:
    char m_NAME[81] = {};
    char m_VALUE[251] = {};
    ULONG m_NAMEStatus = 0;
    ULONG m_VALUEStatus = 0;
};

class CGroupRecord : public CADORecordBinding {
public:
    std::vector<ADO_BINDING_ENTRY> GetADOBindingEntries() override;

    const char* GetUserId() const { return m_USERID; }
    const char* GetGroupId() const { return m_GROUPID; }

private:
    char m_USERID[65] = {};
    char m_GROUPID[65] = {};
    ULONG m_USERIDStatus = 0;
    ULONG m_GROUPIDStatus = 0;
};
