#pragma once
// CRecordBuffer: one record of a folder, one field object per column of the folder's view in the
// folder's field order, each with its current and original value and modified flag, and a map of
// symbols (items named "..NAME") that live with the record in memory only. Made only by the
// server with a reference count of 0; QueryInterface with IID_NULL gives the object itself
// without a reference. Locks: the values lock (re-entrant) is held for the whole of SetValue and
// of the writes; the symbols lock guards the symbol map alone and is always taken after the
// values lock.

#include "platform/ado/recordset.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/os/critical_section.h"
#include "session/record_buffer_interface.h"
#include "session/vantrel_folder_interface.h"
#include "session/wyd_field_interface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CVantrelFolder;
class CVANTRELUser;

class CRecordBuffer : public platform::com::ComObject<CRecordBuffer, IRecordBuffer> {
public:
    using FieldVector = std::vector<CComPtr<IWydField>>;

    // A new record buffer with count 0 in *out (no folder, no fields, field count -1, new): S_OK,
    // or E_OUTOFMEMORY and null.
    static HRESULT CreateInstance(CRecordBuffer** out);

    // Binds the record to the folder (one reference) and builds its fields from the recordset:
    // with fromRow the values of its current row, else the field layout alone.
    bool SetFolderAndInit(IVantrelFolder* folder, _Recordset* recordset, bool fromRow);
    // Builds one field object per column of the recordset; each field's value as read becomes its
    // original value. False after a failure (reported to the session, code 2017); the fields
    // built so far stay.
    bool InitFields(_Recordset* recordset, bool fromRow);
    // Replaces the fields by copies of the source's (description, current and original value,
    // modified flag), owned by this record. False for a null source.
    bool CopyFieldsFrom(const FieldVector* source);
    // Releases the folder held and holds the new one.
    void SetFolder(IVantrelFolder* folder);
    // Keeps the folder without holding a reference: for the folder's own template record, which
    // the folder owns and never hands out (a held reference would keep both alive for ever).
    void ReleaseFolderReference() { m_folderReference.Release(); }
    bool IsNew() const { return m_newRecord != 0; }
    void SetStored() { m_newRecord = 0; }

    // The field an item names (no reference added): a VT_I4 position 0 to count - 1, or a VT_BSTR
    // name as the folder's GetFieldNo finds it (exact, letter case included); else null.
    IWydField* FindFieldByItem(const VARIANT& item);
    // True for a text beginning with "..".
    static bool IsSymbolName(const OLECHAR* text);
    // The symbol's key is its name without the dots, in upper case; a null text stores "".
    HRESULT SetSymbol(const OLECHAR* name, const OLECHAR* text);
    // The symbol's text as VT_BSTR in *out (cleared first); E_FAIL when it was never set.
    HRESULT GetSymbol(const OLECHAR* name, VARIANT* out);

    // For the view writes of the database layer: the field's original value, its original value
    // replaced, its modified flag (-1 or 0) read and set. E_FAIL when the item names no field.
    HRESULT get_Value(VARIANT item, VARIANT* out);
    HRESULT put_OriginalValue(VARIANT item, VARIANT value);
    HRESULT get_ModifiedFlag(VARIANT item, short* out);
    HRESULT put_ModifiedFlag(VARIANT item, short flag);

    // IRecordBuffer. get_RecID is the folder's buildRecID of the current key values (E_FAIL and
    // 0 while a key field is null; code 2018 without folder object); put_RecID is E_NOTIMPL. The
    // methods of the script context, loading, merging, the calls and the element rights answer
    // E_NOTIMPL until those services exist.
    HRESULT get_RecID(LONG* pVal) override;
    HRESULT put_RecID(LONG newVal) override;
    HRESULT get_KeyWhere(BSTR* pVal) override;
    HRESULT get_FieldCount(LONG* pVal) override;
    HRESULT GetField(VARIANT Item, IWydField** ppField) override;
    HRESULT Substitute(BSTR TextIn, BSTR* pTextOut) override;
    HRESULT CheckCondition(BSTR Name, VARIANT_BOOL* pValue) override;
    HRESULT Load(IRecordBuffer* pRec) override;
    HRESULT Merge(IRecordBuffer* pRec) override;
    HRESULT Duplicate(IRecordBuffer** ppBuffer) override;
    // The record writes (dataobjects/record_write.cpp): the folder's definition fills a statement
    // list that a connection on the folder's entry runs as one unit. 0 on success, else the
    // connection's mapping of the failure (a system error number, or -1 logged with its native
    // number). The record rights are not computed yet: outside kernel-rights mode
    // (KernelRights) every write is refused with E_ACCESSDENIED. A successful Insert marks the
    // record as stored.
    HRESULT Insert() override;
    HRESULT Update() override;
    HRESULT Delete() override;
    HRESULT GetValue(VARIANT Item, VARIANT* pVal) override;
    // A symbol is stored without a rights check. A field needs the record's rights, which are not
    // computed yet: a field is written only in the session's kernel-rights mode (KernelRights),
    // else refused with E_ACCESSDENIED.
    HRESULT SetValue(VARIANT Item, VARIANT newVal) override;
    HRESULT get_Folder(IVantrelFolder** pVal) override;
    HRESULT get_EntityType(BSTR* pVal) override;
    HRESULT CallFunction(BSTR FuncName, BSTR Arg, BSTR Text, LONG* ret) override;
    HRESULT get_ElementRights(LONG* pVal) override;
    HRESULT CallStrFunction(BSTR FuncName, BSTR Arg, BSTR Text, BSTR* ret) override;

private:
    CRecordBuffer();
    ~CRecordBuffer() override;

    // The folder's implementing object, or null.
    CVantrelFolder* FolderObject() const;
    // The folder's session, or null.
    CVANTRELUser* Session() const;
    // The folder's name for log lines; empty without a folder.
    std::string FolderName() const;
    // The write of the kind (CDMLStmtItem::kDelete, kInsert, kUpdate) behind Insert, Update and
    // Delete.
    HRESULT WriteRecord(int kind);

    FieldsPtr m_fieldCollection;
    std::unique_ptr<std::map<std::u16string, std::u16string>> m_symbols; // m_symbolsLock
    LONG m_fieldCount = -1;
    IVantrelFolder* m_folder = nullptr;        // the record's folder
    CComPtr<IVantrelFolder> m_folderReference; // holds m_folder, except in a template record
    FieldVector m_fields;
    int m_newRecord = 1;
    CRITICAL_SECTION m_valuesLock;
    CRITICAL_SECTION m_symbolsLock;
};
