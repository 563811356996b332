#pragma once
// How the data-access objects fail: every raw method catches what went wrong and hands it to
// ResultOfCurrentException, which sets the thread's COM error info (an OLE DB error-records
// object, one record per error, with the provider's native error number) and returns the failing
// HRESULT; provider errors also go to the connection's Errors collection. The throwing forms of
// the methods call Check, which raises _com_error with that error info and leaves it on the
// thread for the caller's error report. Texts never hold connect strings, passwords or values.

#include "platform/ado/ado_types.h"

#include <exception>
#include <string>
#include <vector>

namespace platform::dbserver {
class ServerError;
}

namespace platform::ado {

// One error as the error records and the Errors collection hold it.
struct ErrorRecord {
    HRESULT result = E_FAIL;
    LONG native = 0;
    std::string sql_state;
    std::u16string description;
    std::u16string source;
};

// An error of ADO itself, not of the provider (a closed object, an unknown item, ...).
class AdoError : public std::exception {
public:
    explicit AdoError(ErrorValueEnum code);
    ErrorValueEnum code() const { return m_code; }
    // ADO's text for the code.
    const char* what() const noexcept override;

private:
    ErrorValueEnum m_code;
};

// Where a failure is reported: the ADO object's source text ("ADODB.Connection"), the source
// text of the provider's errors ("SQLOLEDB") and the connection's Errors list, which a provider
// error replaces (both may be null).
struct ErrorContext {
    const char* ado_source;
    const char* provider_source;
    std::vector<ErrorRecord>* connection_errors;
};

// The record of a provider error that the server reported, with the provider's source text.
ErrorRecord RecordOfServerError(const platform::dbserver::ServerError& error,
                                const char* provider_source);

// Call only inside a catch block. Handles ServerError, AdoError, _com_error, a thrown long
// (HRESULT), std::bad_alloc and other exceptions.
HRESULT ResultOfCurrentException(const ErrorContext& context);

// Sets the thread's error info for an error of ADO itself and returns its HRESULT.
HRESULT ResultOfAdoError(ErrorValueEnum code, const char* ado_source);

// Raises _com_error for the failed result, with the thread's error info.
[[noreturn]] void RaiseFailure(HRESULT hr);

// Raises _com_error for a failed result; nothing for success.
inline void Check(HRESULT hr) {
    if (FAILED(hr))
        RaiseFailure(hr);
}

} // namespace platform::ado
