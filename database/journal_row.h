#pragma once
// CSyncRs: the bound row through which a change-journal run reads DML_LOG. Its buffers are plain
// members filled by the result set after every move; a text longer than its buffer less one byte
// arrives cut. A local of one run, on that run's thread.

#include "platform/ado/record_binding.h"

class CSyncRs : public CADORecordBinding {
public:
    // The columns of "SELECT ID,BASETABLE,ACTION,BASE_KEY", bound by position.
    std::vector<ADO_BINDING_ENTRY> GetADOBindingEntries() override;
    // Empties the three texts, so that a NULL in the next row cannot show this row's text.
    void ClearTexts();

    LONG m_ID = 0;
    char m_BASETABLE[130] = {};
    char m_ACTION[20] = {};
    char m_BASE_KEY[1024] = {};
    ULONG m_IDStatus = 0;
    ULONG m_BASETABLEStatus = 0;
    ULONG m_ACTIONStatus = 0;
    ULONG m_BASE_KEYStatus = 0;
};
