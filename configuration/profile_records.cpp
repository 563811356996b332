/*
 * Binds query columns to the records' buffers by position, not by name, so each SELECT must list
 * its columns in this order.
 */
#include "configuration/profile_records.h"

std::vector<ADO_BINDING_ENTRY> CProfileRecord::GetADOBindingEntries() {
    return {{1, adVarChar, m_NAME, sizeof m_NAME, &m_NAMEStatus},
            {2, adVarChar, m_VALUE, sizeof m_VALUE, &m_VALUEStatus}};
}

std::vector<ADO_BINDING_ENTRY> CGroupRecord::GetADOBindingEntries() {
    return {{1, adVarChar, m_USERID, sizeof m_USERID, &m_USERIDStatus},
            {2, adVarChar, m_GROUPID, sizeof m_GROUPID, &m_GROUPIDStatus}};
}
