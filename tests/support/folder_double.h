#pragma once
// A stand-in folder for tests and benchmarks. It gives the name and entity type it was made with
// and, when asked to, the field "FILE_TYPE" (number 0, 64 characters); every other method answers
// E_NOTIMPL unless a derived double overrides it. Not reference counted: the owner keeps it alive.

#include "interfaces/vantrel_folder_interface.h"

#include <optional>
#include <string>

namespace testsupport {

class FolderDouble : public IVantrelFolder {
public:
    // A folder that knows nothing.
    FolderDouble() = default;
    virtual ~FolderDouble() = default;
    // A folder of that name (without one, get_Name fails) and entity type.
    FolderDouble(std::optional<std::string> name, std::string entityType,
                 bool withFileType = false);

    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT Substitute(BSTR, BSTR*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT CreateSelection(IVantrelSelection**) override { return E_NOTIMPL; }
    HRESULT CreateBuffer(IRecordBuffer**) override { return E_NOTIMPL; }
    HRESULT GetMenu(IViewBase*, BSTR, IMenu**) override { return E_NOTIMPL; }
    HRESULT DoMenuCommand(IViewBase*, BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT get_DBTableName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_DBViewName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetFieldLen(LONG field, LONG* length) override;
    HRESULT GetFieldType(LONG, FieldTypeEnum*) override { return E_NOTIMPL; }
    HRESULT GetFieldDec(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT GetFieldName(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT GetFieldNo(BSTR name, LONG* number) override;
    [[nodiscard]] HRESULT TestKey(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT IsFieldUpdateable(IViewBase*, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT UpdateField(IViewBase*, BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT get_Configuration(IInternalConfiguration**) override { return E_NOTIMPL; }
    HRESULT GetConfiguration(CONFIGTYPE, IConfigurationComponent**) override { return E_NOTIMPL; }
    HRESULT GetTextListFromID(BSTR, LONG*, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_EntityType(BSTR* pVal) override;
    [[nodiscard]] HRESULT GetRecordAtRecId(LONG, IRecordBuffer**) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT GetRecordByKey(IRecordBuffer*, IRecordBuffer**, LONG*) override {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT GetNewKey(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT InvalidateCacheAtRecId(IViewBase*, LONG) override { return E_NOTIMPL; }
    HRESULT CallFunction(IViewBase*, BSTR, BSTR, BSTR, LONG*) override { return E_NOTIMPL; }
    HRESULT CheckCondition(IViewBase*, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetChkMenuCommand(IViewBase*, BSTR, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT get_Class(LONG*) override { return E_NOTIMPL; }
    HRESULT get_User(IVantrelUser**) override { return E_NOTIMPL; }
    HRESULT GetDropEffect(IViewBase*, LONG, LONG, LONG, LONG*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT DoDrop(IViewBase*, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT PutSelectionInDataSource(IVantrelSelection*, LONG*, LONG*) override {
        return E_NOTIMPL;
    }
    HRESULT get_Title(BSTR*) override { return E_NOTIMPL; }
    HRESULT CallFunctionRec(IRecordBuffer*, IVantrelSelection*, BSTR, BSTR, BSTR, LONG*) override {
        return E_NOTIMPL;
    }
    HRESULT DoMenuCommandRec(IRecordBuffer*, IVantrelSelection*, BSTR, LONG) override {
        return E_NOTIMPL;
    }
    HRESULT CheckConditionRec(IRecordBuffer*, IVantrelSelection*, BSTR, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT GetChkMenuCommandRec(IRecordBuffer*, IVantrelSelection*, BSTR, LONG, LONG*) override {
        return E_NOTIMPL;
    }
    HRESULT GetMenuRec(IRecordBuffer*, IVantrelSelection*, BSTR, IMenu**) override {
        return E_NOTIMPL;
    }

private:
    std::optional<std::string> m_name;
    std::optional<std::string> m_entityType;
    bool m_withFileType = false;
};

// The text as a new BSTR in *out (code page 1252 in, UTF-16 out).
HRESULT OutText(const std::string& text, BSTR* out);

} // namespace testsupport
