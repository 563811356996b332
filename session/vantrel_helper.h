#pragma once
// CVantrelHelper, the helper object that clients create (class VantrelHelper): complete
// substitution of a text and the splitting of argument lists, for the client and the scripts it
// hosts. It holds nothing of its own; an object is used from the thread that made it (single-
// thread model), may be aggregated, and holds the module lock while it lives. Texts pass in the
// ANSI code page (code page 1252: other characters become "?"). No exception leaves a method.

#include "interfaces/vantrel_helper_interface.h"
#include "platform/com/com_object.h"

class CVantrelHelper : public platform::com::ComObject<CVantrelHelper, IVantrelHelper> {
public:
    CVantrelHelper() = default;

    HRESULT SubstituteComplete(IVantrelUser* pUser, IVantrelFolder* pFolder, IRecordBuffer* pRecord,
                               BSTR input, BSTR* pOutput) override;
    // Each pass hands the folder the text marked "#DB_SPECIFIC_ONLY " (its result with the
    // marker taken off; the text as it was is no change), then the record or the user; after 64
    // passes, or at 16M characters, it stops with S_FALSE and error log 4713.
    HRESULT SubstituteComplete_DBSpec(IVantrelUser* pUser, IVantrelFolder* pFolder,
                                      IRecordBuffer* pRecord, BSTR input, BSTR* pOutput) override;
    HRESULT getnextarg(BSTR* input, BSTR* retval) override;
    HRESULT skipspace(BSTR input, BSTR* retval) override;
    HRESULT getnextVarg(BSTR* input, BSTR* retval) override;

protected:
    ~CVantrelHelper() override = default;
};
