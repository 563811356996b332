/*
 * Carries failures across the COM boundary in both directions. Going out, the exception in flight
 * is rethrown, matched to an error record and published as the thread's error info, and its
 * HRESULT is returned. Coming back, RaiseFailure picks up that error info and throws it as
 * _com_error. The error info belongs to the thread, so it has to be read on the thread that
 * failed, before a later call replaces it.
 */
#include "platform/ado/ado_error.h"

#include "platform/ado/unicode_text.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/error_records.h"
#include "platform/dbserver/server_error.h"

#include <new>

namespace platform::ado {

namespace {

using platform::dbserver::ErrorKind;
using platform::dbserver::ServerError;

// The kinds without a closer result are listed instead of using a default, so a compiler can warn
// when a new kind is added. They share the general command error after the switch.
HRESULT ResultOfKind(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::NoObject:
        return DB_E_NOTABLE;
    case ErrorKind::Integrity:
        return DB_E_INTEGRITYVIOLATION;
    case ErrorKind::Conversion:
        return DB_E_CANTCONVERTVALUE;
    case ErrorKind::Overflow:
        return DB_E_DATAOVERFLOW;
    case ErrorKind::Login:
        return DB_SEC_E_AUTH_FAILED;
    case ErrorKind::NoDatabase:
        return E_FAIL;
    case ErrorKind::Syntax:
    case ErrorKind::Busy:
    case ErrorKind::NotSupported:
    case ErrorKind::Transaction:
    case ErrorKind::Other:
        break;
    }
    return DB_E_ERRORSINCOMMAND;
}

std::u16string Wide(const char* ascii) {
    return Utf8ToWide(ascii ? ascii : "");
}

// Makes the records the thread's error info; returns the first record's result.
HRESULT Publish(const std::vector<ErrorRecord>& records) {
    // The list must not be empty, because its first record supplies the result. If the records
    // object cannot be created, the caller still gets that result, but the thread's error info is
    // left as it was.
    CComPtr<IErrorRecords> holder;
    if (FAILED(platform::com::CreateErrorRecords(&holder)))
        return records.front().result;
    for (const ErrorRecord& record : records) {
        ERRORINFO basic{record.result, static_cast<DWORD>(record.native), CLSID_NULL, IID_NULL, 0};
        holder->AddErrorRecord(&basic, record.description.c_str(), record.source.c_str(), nullptr,
                               0);
    }
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(holder.QueryInterface(&info)))
        SetErrorInfo(0, info);
    return records.front().result;
}

} // namespace

AdoError::AdoError(ErrorValueEnum code) : m_code(code) {}

// The texts are literals, so nothing is allocated and the noexcept promise holds. A code outside
// the list gets the general text at the end.
const char* AdoError::what() const noexcept {
    switch (m_code) {
    case adErrInvalidArgument:
        return "Arguments are of the wrong type, are out of acceptable range, or are in conflict "
               "with one another.";
    case adErrNoCurrentRecord:
        return "Either BOF or EOF is True, or the current record has been deleted. Requested "
               "operation requires a current record.";
    case adErrIllegalOperation:
        return "Operation is not allowed in this context.";
    case adErrFeatureNotAvailable:
        return "Object or provider is not capable of performing requested operation.";
    case adErrItemNotFound:
        return "Item cannot be found in the collection corresponding to the requested name or "
               "ordinal.";
    case adErrDataConversion:
        return "Application uses a value of the wrong type for the current operation.";
    case adErrObjectClosed:
        return "Operation is not allowed when the object is closed.";
    case adErrObjectOpen:
        return "Operation is not allowed when the object is open.";
    case adErrProviderNotFound:
        return "Provider cannot be found. It may not be properly installed.";
    case adErrInvalidConnection:
        return "The connection cannot be used to perform this operation. It is either closed or "
               "invalid in this context.";
    }
    return "ADO error.";
}

ErrorRecord RecordOfServerError(const ServerError& error, const char* provider_source) {
    ErrorRecord record;
    record.result = ResultOfKind(error.kind());
    record.native = error.native();
    record.sql_state = error.sql_state();
    record.description = Utf8ToWide(error.what());
    record.source = Wide(provider_source);
    return record;
}

HRESULT ResultOfCurrentException(const ErrorContext& context) {
    ErrorRecord record;
    record.source = Wide(context.ado_source);
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type. With
        // no exception in flight, this would end the program through std::terminate.
        throw;
    } catch (const ServerError& error) {
        // Replaces the whole record, including the ADO source set above; the other branches that
        // build a record keep that source. Without a provider source, the ADO source is used.
        record = RecordOfServerError(error, context.provider_source ? context.provider_source
                                                                    : context.ado_source);
        // The list then holds just this error. Failures of other types leave the list untouched.
        if (context.connection_errors)
            *context.connection_errors = {record};
    } catch (const AdoError& error) {
        record.result = AdoErrorResult(error.code());
        record.description = Wide(error.what());
    } catch (const _com_error& error) {
        // Already described: pass its error object on unchanged.
        CComPtr<IErrorInfo> info;
        // ErrorInfo hands over a counted reference, and Attach takes it without counting again, so
        // it is released once. Returning here skips Publish, which would replace the original
        // description with a new record.
        info.Attach(error.ErrorInfo());
        SetErrorInfo(0, info);
        return error.Error();
    } catch (long hr) {
        record.result = static_cast<HRESULT>(hr);
        record.description = platform::com::AnsiToWide(platform::com::SystemMessage(record.result));
    } catch (const std::bad_alloc&) {
        // This clause has to stand before the one for std::exception, its base class, which would
        // otherwise catch it and return E_FAIL.
        record.result = E_OUTOFMEMORY;
        record.description = Wide("Out of memory.");
    } catch (const std::exception& error) {
        record.result = E_FAIL;
        record.description = Utf8ToWide(error.what());
    } catch (...) {
        record.result = E_UNEXPECTED;
        record.description = Wide("Unexpected failure.");
    }
    return Publish({record});
}

HRESULT ResultOfAdoError(ErrorValueEnum code, const char* ado_source) {
    // Thrown and caught on the spot so that ADO's own errors take the same path as caught ones.
    // The two null fields are read only for server errors, so they play no part here.
    try {
        throw AdoError(code);
    } catch (...) {
        return ResultOfCurrentException(ErrorContext{ado_source, nullptr, nullptr});
    }
}

void RaiseFailure(HRESULT hr) {
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the object off the thread and passes its reference to the caller, which
    // is why the next line puts it back. The pointer stays null when the thread had no error info.
    GetErrorInfo(0, &info);
    SetErrorInfo(0, info); // it stays the thread's error for the caller's report
    // The exception takes over the reference from GetErrorInfo, so there is no Release here; the
    // thread holds its own through SetErrorInfo.
    throw _com_error(hr, info);
}

} // namespace platform::ado
