#pragma once
// Test support of the status model: a record of named text fields (each 40 characters wide in
// its folder, NULL when its value is none) with settable element rights, on a folder of that
// name and entity type, and a context of a session on it. Not reference counted: the test keeps
// them alive.

#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "support/folder_double.h"
#include "support/record_double.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace statustest {

using Fields = std::vector<std::pair<std::string, std::optional<std::string>>>;

class FieldsFolder : public testsupport::FolderDouble {
public:
    FieldsFolder(const std::string& name, const std::string& entityType, const Fields& fields)
        : FolderDouble(name, entityType), m_fields(fields) {}
    HRESULT GetFieldNo(BSTR name, LONG* number) override {
        const std::string wanted = platform::com::BstrToAnsi(name);
        *number = -1;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].first == wanted)
                *number = static_cast<LONG>(i);
        }
        return *number < 0 ? E_FAIL : S_OK;
    }
    HRESULT GetFieldLen(LONG, LONG* length) override {
        *length = 40;
        return S_OK;
    }
    const Fields& fields() const { return m_fields; }

private:
    Fields m_fields;
};

class FieldsRecord : public testsupport::RecordDouble {
public:
    FieldsRecord(FieldsFolder& folder, const std::string& entityType, LONG rights = 0)
        : RecordDouble(folder, "", entityType), m_folder(folder), m_rights(rights) {}
    HRESULT get_FieldCount(LONG* count) override {
        *count = static_cast<LONG>(m_folder.fields().size());
        return S_OK;
    }
    // By position or by name.
    HRESULT GetValue(VARIANT item, VARIANT* value) override {
        LONG number = item.vt == VT_I4 ? item.lVal : -1;
        if (item.vt == VT_BSTR)
            m_folder.GetFieldNo(item.bstrVal, &number);
        if (number < 0 || static_cast<std::size_t>(number) >= m_folder.fields().size())
            return E_FAIL;
        const std::optional<std::string>& text = m_folder.fields()[number].second;
        CComVariant result;
        if (text)
            result = CComVariant(std::string_view(*text));
        else
            result.vt = VT_NULL;
        return VariantCopy(value, &result);
    }
    [[nodiscard]] HRESULT get_ElementRights(LONG* rights) override {
        *rights = m_rights;
        return S_OK;
    }

private:
    FieldsFolder& m_folder;
    LONG m_rights;
};

// A record of the fields and its context (of the session, which may be null).
struct StatusRecord {
    StatusRecord(ISession* session, const Fields& fields, const std::string& entityType = "",
                 LONG rights = 0)
        : folder("RECORDS", entityType, fields), record(folder, entityType, rights) {
        context.setCU(session);
        context.setIRecordBuffer(&record);
    }
    FieldsFolder folder;
    FieldsRecord record;
    VTL_DB_WD context;
};

} // namespace statustest
