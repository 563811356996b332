#include "platform/ado/field.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/ado_objects.h"
#include "platform/ado/recordset_object.h"
#include "platform/ado/value_conversion.h"
#include "platform/com/com_object.h"
#include "platform/dbserver/statement_run.h"

namespace platform::ado {

namespace {

constexpr ErrorContext kContext{"ADODB.Field", nullptr, nullptr};

class FieldObject : public platform::com::ComObject<FieldObject, Field> {
public:
    FieldObject(std::shared_ptr<RecordsetState> state, size_t index)
        : m_state(std::move(state)), m_index(static_cast<int>(index)),
          m_column(&m_state->columns()[index]) {}

    HRESULT get_Name(BSTR* name) override { return Column().name.CopyTo(name); }
    HRESULT get_Type(LONG* type) override { return Put(type, Column().type.type); }
    HRESULT get_DefinedSize(LONG* size) override { return Put(size, Column().type.defined_size); }
    HRESULT get_Precision(BYTE* precision) override {
        return Put(precision, Column().type.precision);
    }
    HRESULT get_NumericScale(BYTE* scale) override { return Put(scale, Column().type.scale); }
    HRESULT get_Value(VARIANT* value) override {
        if (!value)
            return E_POINTER;
        if (m_state->at_end()) // also once closed: one test on the way to a value
            return ResultOfAdoError(m_state->open() ? adErrNoCurrentRecord : adErrObjectClosed,
                                    "ADODB.Field");
        try {
            m_column->reader(m_state->statement(), m_index, m_column->type, value);
            return S_OK;
        } catch (...) {
            return ResultOfCurrentException(kContext);
        }
    }

private:
    template <class T, class V> static HRESULT Put(T* out, V value) {
        if (!out)
            return E_POINTER;
        *out = static_cast<T>(value);
        return S_OK;
    }
    const ColumnInfo& Column() const { return *m_column; }

    std::shared_ptr<RecordsetState> m_state;
    int m_index;
    // The columns stay described for the state's life, so the field keeps its own.
    const ColumnInfo* m_column;
};

class FieldsObject : public platform::com::ComObject<FieldsObject, Fields> {
public:
    explicit FieldsObject(const std::shared_ptr<RecordsetState>& state) : m_state(state) {
        for (size_t i = 0; i < state->columns().size(); ++i)
            m_fields.emplace_back(new FieldObject(state, i));
    }

    HRESULT get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_fields.size());
        return S_OK;
    }
    HRESULT get_Item(VARIANT index, Field** item) override {
        if (!item)
            return E_POINTER;
        try {
            return m_fields[IndexOf(index, m_fields.size(), m_state->upper_names())].CopyTo(item);
        } catch (...) {
            return ResultOfCurrentException(ErrorContext{"ADODB.Fields", nullptr, nullptr});
        }
    }

private:
    std::shared_ptr<RecordsetState> m_state;
    std::vector<CComPtr<Field>> m_fields;
};

} // namespace

Fields* NewFields(const std::shared_ptr<RecordsetState>& state) {
    Fields* fields = new FieldsObject(state);
    fields->AddRef();
    return fields;
}

} // namespace platform::ado

CComBSTR Field::GetName() {
    CComBSTR name;
    platform::ado::Check(get_Name(&name));
    return name;
}

LONG Field::GetType() {
    LONG type = 0;
    platform::ado::Check(get_Type(&type));
    return type;
}

LONG Field::GetDefinedSize() {
    LONG size = 0;
    platform::ado::Check(get_DefinedSize(&size));
    return size;
}

BYTE Field::GetPrecision() {
    BYTE precision = 0;
    platform::ado::Check(get_Precision(&precision));
    return precision;
}

BYTE Field::GetNumericScale() {
    BYTE scale = 0;
    platform::ado::Check(get_NumericScale(&scale));
    return scale;
}

CComVariant Field::GetValue() {
    CComVariant value;
    platform::ado::Check(get_Value(&value));
    return value;
}

LONG Fields::GetCount() {
    LONG count = 0;
    platform::ado::Check(get_Count(&count));
    return count;
}

FieldPtr Fields::GetItem(const VARIANT& index) {
    FieldPtr item;
    platform::ado::Check(get_Item(index, &item));
    return item;
}
