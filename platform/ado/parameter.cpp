#include "platform/ado/parameter.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/ado_objects.h"
#include "platform/ado/command_object.h"
#include "platform/ado/parameter_object.h"
#include "platform/ado/unicode_text.h"

namespace platform::ado {

namespace {

constexpr const char* kSource = "ADODB.Parameter";

template <class T> HRESULT Get(T* out, T value) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

bool IsDirection(LONG direction) {
    return direction >= adParamUnknown && direction <= adParamReturnValue;
}

} // namespace

HRESULT ParameterObject::get_Name(BSTR* name) {
    if (!name)
        return E_POINTER;
    *name = Utf8ToBstr(m_name);
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT ParameterObject::put_Name(BSTR name) {
    m_name = BstrToUtf8(name);
    return S_OK;
}

HRESULT ParameterObject::get_Value(VARIANT* value) {
    if (!value)
        return E_POINTER;
    VariantInit(value);
    return VariantCopy(value, &m_value);
}

HRESULT ParameterObject::put_Value(VARIANT value) {
    const HRESULT hr = m_value.Copy(&value);
    return FAILED(hr) ? ResultOfAdoError(adErrDataConversion, kSource) : S_OK;
}

HRESULT ParameterObject::get_Type(LONG* type) {
    return Get<LONG>(type, m_type);
}

HRESULT ParameterObject::put_Type(LONG type) {
    m_type = static_cast<DataTypeEnum>(type);
    return S_OK;
}

HRESULT ParameterObject::get_Direction(LONG* direction) {
    return Get(direction, m_direction);
}

HRESULT ParameterObject::put_Direction(LONG direction) {
    if (!IsDirection(direction))
        return ResultOfAdoError(adErrInvalidArgument, kSource);
    m_direction = direction;
    return S_OK;
}

HRESULT ParameterObject::get_Size(LONG* size) {
    return Get(size, m_size);
}

HRESULT ParameterObject::put_Size(LONG size) {
    if (size < 0)
        return ResultOfAdoError(adErrInvalidArgument, kSource);
    m_size = size;
    return S_OK;
}

HRESULT ParameterObject::get_Precision(BYTE* precision) {
    return Get(precision, m_precision);
}

HRESULT ParameterObject::put_Precision(BYTE precision) {
    m_precision = precision;
    return S_OK;
}

HRESULT ParameterObject::get_NumericScale(BYTE* scale) {
    return Get(scale, m_scale);
}

HRESULT ParameterObject::put_NumericScale(BYTE scale) {
    m_scale = scale;
    return S_OK;
}

void ParameterObject::Describe(const std::string& name, DataTypeEnum type, LONG direction,
                               LONG size, BYTE precision, BYTE scale) {
    m_name = name;
    m_type = type;
    m_direction = direction;
    m_size = size;
    m_precision = precision;
    m_scale = scale;
}

HRESULT ParametersObject::get_Count(LONG* count) {
    return Get<LONG>(count, static_cast<LONG>(m_items.size()));
}

HRESULT ParametersObject::get_Item(VARIANT index, _Parameter** item) {
    try {
        if (!item)
            return E_POINTER;
        std::vector<std::u16string> names;
        if ((index.vt & VT_TYPEMASK) == VT_BSTR) {
            for (const auto& parameter : m_items)
                names.push_back(UpperCase(Utf8ToWide(parameter->name())));
        }
        _Parameter* found = m_items[IndexOf(index, m_items.size(), names)];
        found->AddRef();
        *item = found;
        return S_OK;
    } catch (...) {
        return ResultOfCurrentException(ErrorContext{"ADODB.Parameters", nullptr, nullptr});
    }
}

HRESULT ParametersObject::raw_Append(IDispatch* parameter) {
    CComPtr<_Parameter> given;
    void* object = nullptr;
    if (!parameter ||
        FAILED(parameter->QueryInterface(IID__Parameter, reinterpret_cast<void**>(&given))) ||
        FAILED(given->QueryInterface(IID_NULL, &object)))
        return ResultOfAdoError(adErrInvalidArgument, "ADODB.Parameters");
    m_items.emplace_back(static_cast<ParameterObject*>(object));
    return S_OK;
}

HRESULT ParametersObject::raw_Refresh() {
    if (!m_command)
        return ResultOfAdoError(adErrInvalidConnection, "ADODB.Parameters");
    return m_command->RefreshParameters();
}

_Parameter* NewParameter() {
    _Parameter* parameter = new ParameterObject();
    parameter->AddRef();
    return parameter;
}

} // namespace platform::ado

CComBSTR _Parameter::GetName() {
    CComBSTR name;
    platform::ado::Check(get_Name(&name));
    return name;
}

void _Parameter::PutName(BSTR name) {
    platform::ado::Check(put_Name(name));
}

CComVariant _Parameter::GetValue() {
    CComVariant value;
    platform::ado::Check(get_Value(&value));
    return value;
}

void _Parameter::PutValue(const VARIANT& value) {
    platform::ado::Check(put_Value(value));
}

LONG _Parameter::GetType() {
    LONG type = 0;
    platform::ado::Check(get_Type(&type));
    return type;
}

void _Parameter::PutType(LONG type) {
    platform::ado::Check(put_Type(type));
}

LONG _Parameter::GetDirection() {
    LONG direction = 0;
    platform::ado::Check(get_Direction(&direction));
    return direction;
}

void _Parameter::PutDirection(LONG direction) {
    platform::ado::Check(put_Direction(direction));
}

LONG _Parameter::GetSize() {
    LONG size = 0;
    platform::ado::Check(get_Size(&size));
    return size;
}

void _Parameter::PutSize(LONG size) {
    platform::ado::Check(put_Size(size));
}

BYTE _Parameter::GetPrecision() {
    BYTE precision = 0;
    platform::ado::Check(get_Precision(&precision));
    return precision;
}

void _Parameter::PutPrecision(BYTE precision) {
    platform::ado::Check(put_Precision(precision));
}

BYTE _Parameter::GetNumericScale() {
    BYTE scale = 0;
    platform::ado::Check(get_NumericScale(&scale));
    return scale;
}

void _Parameter::PutNumericScale(BYTE scale) {
    platform::ado::Check(put_NumericScale(scale));
}

LONG Parameters::GetCount() {
    LONG count = 0;
    platform::ado::Check(get_Count(&count));
    return count;
}

_ParameterPtr Parameters::GetItem(const VARIANT& index) {
    _ParameterPtr item;
    platform::ado::Check(get_Item(index, &item));
    return item;
}

HRESULT Parameters::Append(IDispatch* parameter) {
    platform::ado::Check(raw_Append(parameter));
    return S_OK;
}

HRESULT Parameters::Refresh() {
    platform::ado::Check(raw_Refresh());
    return S_OK;
}
