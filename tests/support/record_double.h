#pragma once
// A stand-in record for tests and benchmarks. Made on a folder, it answers with that folder, one
// field "FILE_TYPE" holding the file type it was given, and its entity type; every other method
// answers E_NOTIMPL unless a derived double overrides it. Not reference counted.

#include "interfaces/record_buffer_interface.h"

#include <optional>
#include <string>

namespace testsupport {

class RecordDouble : public IRecordBuffer {
public:
    // A record that knows nothing.
    RecordDouble() = default;
    virtual ~RecordDouble() = default;
    // A record of the folder whose only field "FILE_TYPE" holds fileType.
    RecordDouble(IVantrelFolder& folder, std::string fileType, std::string entityType);

    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT get_RecID(LONG*) override { return E_NOTIMPL; }
    HRESULT put_RecID(LONG) override { return E_NOTIMPL; }
    HRESULT get_KeyWhere(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_FieldCount(LONG* count) override;
    HRESULT GetField(VARIANT, IWydField**) override { return E_NOTIMPL; }
    HRESULT Substitute(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT CheckCondition(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT Load(IRecordBuffer*) override { return E_NOTIMPL; }
    HRESULT Merge(IRecordBuffer*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT Duplicate(IRecordBuffer**) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT Insert() override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT Update() override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT Delete() override { return E_NOTIMPL; }
    HRESULT GetValue(VARIANT item, VARIANT* value) override;
    HRESULT SetValue(VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT get_Folder(IVantrelFolder** folder) override;
    HRESULT get_EntityType(BSTR* pVal) override;
    HRESULT CallFunction(BSTR, BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT get_ElementRights(LONG*) override { return E_NOTIMPL; }
    HRESULT CallStrFunction(BSTR, BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }

private:
    IVantrelFolder* m_folder = nullptr;
    std::optional<std::string> m_fileType;
    std::string m_entityType;
};

} // namespace testsupport
