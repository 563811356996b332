#include "platform/ado/errors.h"

#include "platform/ado/ado_objects.h"
#include "platform/ado/connection_object.h"
#include "platform/ado/unicode_text.h"
#include "platform/com/com_object.h"

namespace platform::ado {

namespace {

class ErrorObject : public platform::com::ComObject<ErrorObject, Error> {
public:
    explicit ErrorObject(const ErrorRecord& record) : m_record(record) {}

    HRESULT get_Number(LONG* number) override { return Put(number, m_record.result); }
    HRESULT get_Description(BSTR* description) override {
        return Text(description, m_record.description);
    }
    HRESULT get_Source(BSTR* source) override { return Text(source, m_record.source); }
    HRESULT get_NativeError(LONG* native) override { return Put(native, m_record.native); }
    HRESULT get_SQLState(BSTR* state) override {
        return Text(state, Utf8ToWide(m_record.sql_state));
    }

private:
    static HRESULT Put(LONG* out, LONG value) {
        if (!out)
            return E_POINTER;
        *out = value;
        return S_OK;
    }
    static HRESULT Text(BSTR* out, const std::u16string& text) {
        if (!out)
            return E_POINTER;
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    ErrorRecord m_record;
};

class ErrorsObject : public platform::com::ComObject<ErrorsObject, Errors> {
public:
    explicit ErrorsObject(ConnectionObject& connection) : m_connection(&connection) {}

    HRESULT get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_connection->errors().size());
        return S_OK;
    }
    HRESULT get_Item(VARIANT index, Error** item) override {
        try {
            if (!item)
                return E_POINTER;
            const std::vector<ErrorRecord>& errors = m_connection->errors();
            *item = new ErrorObject(errors[IndexOf(index, errors.size(), {})]);
            (*item)->AddRef();
            return S_OK;
        } catch (...) {
            return ResultOfCurrentException(ErrorContext{"ADODB.Errors", nullptr, nullptr});
        }
    }
    HRESULT raw_Clear() override {
        m_connection->errors().clear();
        return S_OK;
    }

private:
    CComPtr<ConnectionObject> m_connection;
};

} // namespace

Errors* NewErrors(ConnectionObject& connection) {
    Errors* errors = new ErrorsObject(connection);
    errors->AddRef();
    return errors;
}

} // namespace platform::ado

LONG Error::GetNumber() {
    LONG number = 0;
    platform::ado::Check(get_Number(&number));
    return number;
}

CComBSTR Error::GetDescription() {
    CComBSTR text;
    platform::ado::Check(get_Description(&text));
    return text;
}

CComBSTR Error::GetSource() {
    CComBSTR text;
    platform::ado::Check(get_Source(&text));
    return text;
}

LONG Error::GetNativeError() {
    LONG native = 0;
    platform::ado::Check(get_NativeError(&native));
    return native;
}

CComBSTR Error::GetSQLState() {
    CComBSTR text;
    platform::ado::Check(get_SQLState(&text));
    return text;
}

LONG Errors::GetCount() {
    LONG count = 0;
    platform::ado::Check(get_Count(&count));
    return count;
}

ErrorPtr Errors::GetItem(const VARIANT& index) {
    ErrorPtr item;
    platform::ado::Check(get_Item(index, &item));
    return item;
}

HRESULT Errors::Clear() {
    platform::ado::Check(raw_Clear());
    return S_OK;
}
