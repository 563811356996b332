#pragma once
// CVantrelFolder: the server's handle on one configured table or view of a session: its name and
// view name, its primary key, the description of its fields, an empty template record from which
// new record buffers are copied, its database object definition and its connection entry. Made by
// CreateFolder with a reference count held by the caller; QueryInterface with IID_NULL gives the
// object itself without a reference, and get_Class a 32-bit handle that FromInterface resolves.
// Used on its session's threads, one call at a time; nothing here locks.

#include "dataobjects/record_buffer.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_object.h"
#include "session/vantrel_folder_interface.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDBObjDef;
class CDMLStmtList;
class CVantrelConnection;
class CVANTRELUser;
namespace database {
struct BaseFieldInfo;
}

class CVantrelFolder : public platform::com::ComObject<CVantrelFolder, IVantrelFolder> {
public:
    // The description of the view's fields, read once from the template record.
    class field_info_cache {
    public:
        // Fills the cache from the folder's template record (built first when missing); later
        // calls answer at once. False when that fails (reported to the session, codes 2033 and
        // 2034).
        bool Init(CVantrelFolder& folder);

        int count() const { return m_count; }
        LONG type(int i) const { return m_types[static_cast<size_t>(i)]; }
        LONG length(int i) const { return m_lengths[static_cast<size_t>(i)]; }
        LONG scale(int i) const { return m_scales[static_cast<size_t>(i)]; }
        const CComBSTR& name(int i) const { return m_names[static_cast<size_t>(i)]; }
        // The number of the field of that exact name, -1 when there is none.
        int find(const std::u16string& fieldName) const;

    private:
        std::unordered_map<std::u16string, int> m_index;
        std::vector<LONG> m_types;
        std::vector<LONG> m_lengths;
        std::vector<LONG> m_scales;
        std::vector<CComBSTR> m_names;
        int m_count = 0;
        bool m_initialised = false;
    };

    // Makes the folder of that name for the session: the name in upper case, its view the folder
    // of the same name, its connection entry the one that serves the view name, then its primary
    // key and field information. The caller holds the one reference; IsReady tells whether the
    // folder can be used (the reasons of a failure are in the error log). Null only when memory
    // runs out.
    static CVantrelFolder* CreateFolder(const char16_t* name, CVANTRELUser* session);
    // The implementing object behind the interface (through get_Class), or null.
    static CVantrelFolder* FromInterface(IVantrelFolder* folder);

    bool IsReady() const { return m_ready; }
    // Clears view name and key list and stores the name; the view is the folder's name. True.
    bool ReadDefinition(const CComBSTR& name);
    // Makes the object definition, normalises the view name to owner.object, reads the key list
    // and the field information; true when the folder is ready.
    bool ReadPrimaryKeys();
    // Opens the view's empty result set on the connection and makes the template record from it;
    // S_OK or E_FAIL (logged, code 2060).
    HRESULT OpenRecordset(CVantrelConnection& connection, _RecordsetPtr& recordset);
    // True when a connection from the folder's handle id connects; false without a handle id.
    bool CheckConnection();

    int GetKeyCount() const { return static_cast<int>(m_keyFieldNames.size()); }
    // The field number of key field i; -1 when i is no key position.
    int GetKeyFieldNo(int i);
    // The position of the field number among the key fields; -1 for no key field.
    int FindKeyIndex(int fieldNo);
    // Copies of the view name and the key list (names joined by commas); false and an empty text
    // when empty.
    bool GetViewNameBstr(CComBSTR& out) const;
    bool GetKeyFieldList(CComBSTR& out) const;
    // The field count (the field information filled first); 0 when it cannot be had.
    int GetFieldCount();
    // The definition's base-table names appended to list; the list's size.
    int GetTableNames(std::vector<std::string>& list);
    // The base-table field behind a field: for a base-table folder the name itself; for a view the
    // base field from the view definition, read on first use; false when the field has none.
    bool MapFieldToBaseTable(const CComBSTR& viewField, CComBSTR& out);
    // The definition's statements of the record appended to the list; E_FAIL without definition.
    HRESULT GenerateInsert(IRecordBuffer* record, CDMLStmtList& list);
    HRESULT GenerateUpdate(IRecordBuffer* record, CDMLStmtList& list);
    HRESULT GenerateDelete(IRecordBuffer* record, CDMLStmtList& list);
    bool BaseTableInViewDef(const std::string& table);
    // The record's key condition: each key field, in key order, as name=value joined by " AND "
    // (texts quoted with doubled quotes, numbers as the record holds them, an empty value NULL).
    HRESULT buildwhere(IRecordBuffer* record, BSTR* out);

    // The connection entry's index in the session's list; -1 until obtained.
    int GetConnectionHandle() const { return m_connectionHandle; }
    CVANTRELUser* GetUser() const { return m_session; }
    void SetUser(CVANTRELUser* session) { m_session = session; }
    const CComBSTR& GetNameRef() const { return m_name; }
    // The session's database trace mask; 0 without a session.
    int GetTraceFlags() const;
    // The object definition, made on first use; null when the view is neither table nor view.
    CDBObjDef* GetDBObjDef();

    // IVantrelFolder.
    HRESULT get_Name(BSTR* pVal) override;
    // Not available yet: E_NOTIMPL.
    HRESULT Substitute(BSTR InputString, BSTR* pVal) override;
    HRESULT CreateBuffer(IRecordBuffer** ppBuffer) override;
    HRESULT GetFieldLen(LONG FieldNo, LONG* pLen) override;
    HRESULT GetFieldType(LONG FieldNo, FieldTypeEnum* pLen) override;
    HRESULT GetFieldDec(LONG FieldNo, LONG* pLen) override;
    HRESULT GetFieldName(LONG FieldNo, BSTR* pName) override;
    HRESULT GetFieldNo(BSTR FieldName, LONG* pFieldNo) override;
    HRESULT get_EntityType(BSTR* pVal) override;
    // The record cache is not available yet: E_NOTIMPL.
    HRESULT GetRecordAtRecId(LONG RecID, IRecordBuffer** ppBuffer) override;
    HRESULT InvalidateCacheAtRecId(IViewBase* pView, LONG RecID) override;
    HRESULT get_Class(LONG* pVal) override;
    // The session's IVantrelUser: E_FAIL without a session, E_NOINTERFACE while the session has
    // no COM face.
    HRESULT get_User(IVantrelUser** pVal) override;

private:
    CVantrelFolder();
    ~CVantrelFolder() override;

    // Takes the handle id of the connection that serves the view name.
    void ObtainConnectionHandle();
    // Logs a field number out of range for one of the by-number methods when the trace asks.
    void TraceFieldNoOutOfRange(int code, const char* method, LONG fieldNo);

    field_info_cache m_fieldInfo;
    CComBSTR m_name;
    CComBSTR m_viewName;
    CComBSTR m_keyList;
    bool m_handleObtained = false;
    bool m_ready = false;
    int m_connectionHandle = -1;
    std::vector<std::u16string> m_keyFieldNames;
    static constexpr int kKeptKeyNumbers = 10;
    int m_keyFieldNumbers[kKeptKeyNumbers] = {};
    bool m_keyNumbersCached = false;
    CComPtr<IRecordBuffer> m_templateRecord;
    std::unique_ptr<CDBObjDef> m_dbObjDef;
    // View field to base field, filled on first use by MapFieldToBaseTable (views only).
    std::unique_ptr<std::map<std::u16string, database::BaseFieldInfo>> m_baseFields;
    CComBSTR m_entityType;
    CVANTRELUser* m_session = nullptr;
    LONG m_classHandle;
};
