/*
 * Reads the first entry of an ADO connection's error collection, as a number or as a text placed
 * in the thread's COM error slot. Both functions touch the collection only while the connection is
 * open and swallow exceptions, so a failed lookup adds no second failure.
 */
#include "dataobjects/first_native_error.h"

#include "platform/ado/errors.h"
#include "platform/com/com_error.h"
#include "platform/com/error_info.h"

#include <string>

LONG GetFirstNativeError(_Connection* connection) {
    try {
        if (connection == nullptr || connection->GetState() != adStateOpen)
            return 0;
        ErrorsPtr errors = connection->GetErrors();
        if (errors == nullptr || errors->GetCount() == 0)
            return 0;
        return errors->GetItem(CComVariant(0L))->GetNativeError();
    } catch (...) {
        // A lookup that throws gives the same 0 as an empty collection.
        return 0;
    }
}

void KeepFirstErrorAsCurrent(_Connection* connection, HRESULT result) {
    try {
        if (connection != nullptr && connection->GetState() == adStateOpen) {
            ErrorsPtr errors = connection->GetErrors();
            if (errors != nullptr && errors->GetCount() > 0) {
                const CComBSTR description = errors->GetItem(CComVariant(0L))->GetDescription();
                SetErrorInfo(0, platform::com::ErrorInfoOf(
                                    std::u16string_view(description.m_str, description.Length())));
                return;
            }
        }
        // An open connection with an empty collection gets here too. The result prints as a signed
        // decimal: E_FAIL, 0x80004005, reads -2147467259.
        const std::string text = "the server refused the write (error " +
                                 std::to_string(static_cast<long>(result)) + ")";
        SetErrorInfo(0, platform::com::ErrorInfoOf(std::u16string(text.begin(), text.end())));
    } catch (...) {
        // The reason is lost; the write's result still tells the failure.
    }
}
