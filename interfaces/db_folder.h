#pragma once
// IDBFolder: a folder as the database layer sees it when it builds a folder's object definition
// and the statements of a record write: the folder's session, connection handle and trace mask,
// its key fields and view name, the key condition of a record and the statements of a write.
// The folders of dataobjects/ implement it; the pointers handed out carry no reference.

#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/object_handles.h"

class CDBObjDef;
class CDMLStmtList;
struct ISession;

// The kind under which a folder registers its class handle (IVantrelFolder::get_Class); the
// handle resolves to the folder's IDBFolder.
inline constexpr const char* kFolderHandleKind = "CVantrelFolder";

struct IDBFolder : public IVantrelFolder {
    virtual ISession* GetUser() const = 0;
    // The connection entry's index in the session's list; -1 until obtained.
    virtual int GetConnectionHandle() const = 0;
    // The session's database trace mask; 0 without a session.
    virtual int GetTraceFlags() const = 0;
    virtual int GetKeyCount() const = 0;
    // The field number of key field i; -1 when i is no key position.
    virtual int GetKeyFieldNo(int i) = 0;
    // The position of the field number among the key fields; -1 for no key field.
    virtual int FindKeyIndex(int fieldNo) = 0;
    // Copies of the view name and the key list (names joined by commas); false and an empty text
    // when empty.
    virtual bool GetViewNameBstr(CComBSTR& out) const = 0;
    virtual bool GetKeyFieldList(CComBSTR& out) const = 0;
    // The record's key condition (name=value joined by " AND "); E_INVALIDARG for a numeric key
    // value that is no number.
    virtual HRESULT buildwhere(IRecordBuffer* record, BSTR* out) = 0;
    // The object definition, made on first use; null when the view is neither table nor view.
    virtual CDBObjDef* GetDBObjDef() = 0;
    // The definition's statements of the record appended to the list; E_FAIL without definition.
    virtual HRESULT GenerateInsert(IRecordBuffer* record, CDMLStmtList& list) = 0;
    virtual HRESULT GenerateUpdate(IRecordBuffer* record, CDMLStmtList& list) = 0;
    virtual HRESULT GenerateDelete(IRecordBuffer* record, CDMLStmtList& list) = 0;
};

// The folder behind the interface (through get_Class), or null for another implementation.
inline IDBFolder* DBFolderOf(IVantrelFolder* folder) {
    LONG handle = 0;
    if (folder == nullptr || FAILED(folder->get_Class(&handle)))
        return nullptr;
    return static_cast<IDBFolder*>(platform::com::ResolveObjectHandle(handle, kFolderHandleKind));
}
