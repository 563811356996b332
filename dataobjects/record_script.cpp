// The record's calls into the script language: a text expanded, and a named condition asked, in
// a working-data context that holds this record and its folder.

#include "base/error_log.h"
#include "base/heap_text.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/script_call_text.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

HRESULT CRecordBuffer::Substitute(BSTR TextIn, BSTR* pTextOut) {
    if (pTextOut == nullptr)
        return E_POINTER;
    try {
        VTL_DB_WD context;
        context.setIRecordBuffer(this);
        context.setIFolder(m_folder);
        const std::optional<std::string> input = dataobjects::AnsiOrNull(TextIn);
        // A call that failed leaves the text as it came and fails the substitution.
        const SubstitutionResult result = context.substitute(dataobjects::TextOrNull(input));
        const bool failed = result.failed();
        const std::u16string wide =
            platform::com::AnsiToWide(result.textOr(input).value_or(std::string()));
        // A caller may pass one variable in and out: the old text goes, whichever it is.
        if (*pTextOut != nullptr && *pTextOut == TextIn)
            SysFreeString(*pTextOut);
        *pTextOut = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (*pTextOut == nullptr)
            return E_OUTOFMEMORY;
        return failed ? E_FAIL : S_OK;
    } catch (...) {
        errplog(2012, "Unhandled Exception in CRecordBuffer::Substitute");
        return E_FAIL;
    }
}

HRESULT CRecordBuffer::CheckCondition(BSTR Name, VARIANT_BOOL* pValue) {
    if (pValue == nullptr)
        return E_POINTER;
    *pValue = VARIANT_FALSE;
    try {
        ISession* session = Session();
        if (session == nullptr || session->GetInternalFunctions() == nullptr)
            return E_FAIL;
        VTL_DB_WD context;
        context.setIRecordBuffer(this);
        context.setIFolder(m_folder);
        CComBSTR entityType;
        get_EntityType(&entityType);
        context.setRootEntity(platform::com::BstrToAnsi(entityType).c_str());
        const std::optional<std::string> name = dataobjects::AnsiOrNull(Name);
        return dataobjects::ConditionAnswer(
            session->GetInternalFunctions()->Call(&context, dataobjects::kConditionFunction,
                                                  dataobjects::TextOrNull(name), ""),
            pValue);
    } catch (...) {
        return E_FAIL;
    }
}
