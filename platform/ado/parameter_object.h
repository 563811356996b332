#pragma once
// The implementations of _Parameter and Parameters, as the Command reads and fills them. Used by
// one thread at a time, like their command.

#include "platform/ado/parameter.h"
#include "platform/com/com_object.h"

#include <string>
#include <vector>

namespace platform::ado {

class CommandObject;

class ParameterObject : public platform::com::ComObject<ParameterObject, _Parameter> {
public:
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_Value(VARIANT* value) override;
    HRESULT put_Value(VARIANT value) override;
    HRESULT get_Type(LONG* type) override;
    HRESULT put_Type(LONG type) override;
    HRESULT get_Direction(LONG* direction) override;
    HRESULT put_Direction(LONG direction) override;
    HRESULT get_Size(LONG* size) override;
    HRESULT put_Size(LONG size) override;
    HRESULT get_Precision(BYTE* precision) override;
    HRESULT put_Precision(BYTE precision) override;
    HRESULT get_NumericScale(BYTE* scale) override;
    HRESULT put_NumericScale(BYTE scale) override;

    const std::string& name() const { return m_name; } // UTF-8
    CComVariant& value() { return m_value; }
    const CComVariant& value() const { return m_value; }
    DataTypeEnum type() const { return m_type; }
    LONG direction() const { return m_direction; }
    LONG size() const { return m_size; }
    BYTE precision() const { return m_precision; }
    BYTE scale() const { return m_scale; }
    void Describe(const std::string& name, DataTypeEnum type, LONG direction, LONG size,
                  BYTE precision, BYTE scale);

private:
    std::string m_name;
    CComVariant m_value;
    DataTypeEnum m_type = adEmpty;
    LONG m_direction = adParamInput;
    LONG m_size = 0;
    BYTE m_precision = 0;
    BYTE m_scale = 0;
};

class ParametersObject : public platform::com::ComObject<ParametersObject, Parameters> {
public:
    explicit ParametersObject(CommandObject* command) : m_command(command) {}

    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(VARIANT index, _Parameter** item) override;
    HRESULT raw_Append(IDispatch* parameter) override;
    HRESULT raw_Refresh() override;

    std::vector<CComPtr<ParameterObject>>& items() { return m_items; }
    // The command goes away; Refresh fails from now on.
    void Detach() { m_command = nullptr; }

private:
    CommandObject* m_command; // the owner, which detaches itself when destroyed
    std::vector<CComPtr<ParameterObject>> m_items;
};

} // namespace platform::ado
