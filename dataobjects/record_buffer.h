#pragma once
// CRecordBuffer: one record of a folder, one field object per column of the folder's view in the
// folder's field order, each with its current and original value and modified flag, and a map of
// symbols (items named "..NAME") that live with the record in memory only. Made only by the
// server with a reference count of 0; QueryInterface with IID_NULL gives the object itself
// without a reference. Locks: the values lock (re-entrant) is held for the whole of SetValue and
// of the writes; the symbols lock guards the symbol map alone and is always taken after the
// values lock.

#include "interfaces/db_record.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/wyd_field_interface.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "platform/os/critical_section.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CObjectRights;
class CVantrelFolder;
struct ISession;

class CRecordBuffer : public platform::com::ComObject<CRecordBuffer, IDBRecord> {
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
    // A column of a row as the field of a record made from the row holds it: its name, and its
    // value as get_value gives it with the result of that call.
    struct RowValue {
        CComBSTR name;
        CComVariant value;
        HRESULT read = S_OK;
    };
    // The current row of the recordset as InitFields would take it into fields, read through one
    // field object for all columns, so that no record is made for it. A failure ends the reading
    // and is reported as InitFields reports it; the columns read so far stay in values.
    void ReadRowValues(_Recordset* recordset, std::vector<RowValue>& values);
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

    // Record rights (dataobjects/record_rights.cpp). The element rights of the logged-in user:
    // bits 0 to 7 R, W, D, C, O, G, A, L; 0x3FF all; L set only while the record is locked. In
    // the session's kernel-rights mode all rights, L as the kept word has it; otherwise the kept
    // rights word (a word with bit 30 answers all rights, L as the word has it), or 0 when the
    // computation failed. Any thread: the values lock guards the kept word.
    std::uint32_t GetRights();
    // Computes and keeps the record's rights word unless one is kept. Fetches the entity type's
    // rights record anew on every computation.
    void RefreshRights();
    // Forgets the kept rights word, so that the next question computes it again.
    void DiscardRights();
    // A RIGHTS word that the rights computation of this record object takes in place of its
    // RIGHTS field while one is held (nullopt: the field again): a call that acts on the record
    // with rights opened for it holds them here, in memory, and never writes them, so no other
    // user or session sees them and nothing is left to restore. Forgets the kept rights word.
    void HoldRightsWord(std::optional<std::uint32_t> word);
    // The rights record of the record's entity type as fetched by the last computation
    // (borrowed from the session's object model, never to be freed), or null before the first
    // computation or when it failed before the record was fetched.
    const CObjectRights* GetEntityTypeRights() const { return m_entityTypeRights; }
    // A RIGHTS value as a number: a text by the decimal value of its leading digits (after
    // blanks and a sign; none: 0; a number beyond 32 bits: 0), a 32-bit integer unchanged, a
    // 16-bit integer sign-extended, any other type 0.
    static std::uint32_t RightsNumber(const VARIANT& value);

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
    // replaced, its modified flag (-1 or 0) read and set. E_FAIL when the item names no field
    // and after an exception (logged, or reported to the session).
    HRESULT get_Value(VARIANT item, VARIANT* out) override;
    HRESULT put_OriginalValue(VARIANT item, VARIANT value) override;
    HRESULT get_ModifiedFlag(VARIANT item, short* out) override;
    HRESULT put_ModifiedFlag(VARIANT item, short flag) override;

    // IRecordBuffer. get_RecID is the folder's buildRecID of the current key values (E_FAIL and
    // 0 while a key field is null; code 2018 without folder object); put_RecID is E_NOTIMPL.
    // Substitute and CheckCondition (dataobjects/record_script.cpp) run in a working-data context
    // of this record: Substitute gives "" for nothing, E_FAIL after an exception; CheckCondition
    // asks "___ChkCondition": 1 gives VARIANT_TRUE, 0 VARIANT_FALSE, anything else E_FAIL and
    // VARIANT_FALSE.
    HRESULT get_RecID(LONG* pVal) override;
    HRESULT put_RecID(LONG newVal) override;
    HRESULT get_KeyWhere(BSTR* pVal) override;
    HRESULT get_FieldCount(LONG* pVal) override;
    HRESULT GetField(VARIANT Item, IWydField** ppField) override;
    HRESULT Substitute(BSTR TextIn, BSTR* pTextOut) override;
    HRESULT CheckCondition(BSTR Name, VARIANT_BOOL* pValue) override;
    // Whole-record operations (dataobjects/record_load.cpp), under the values lock and in
    // kernel-rights mode. Load(null) reads the stored row again by the current key: every field
    // takes the row's value and is left unmodified (an unmodified field keeps its earlier value
    // as original value); E_FAIL while a key field is null, when the row is gone or after a
    // database error (code 2401). Load with the pointer of all bits set gives a new record the
    // entity type's default owner, groups and rights word and FILE_ORIG_AT the session's
    // LOCATION; any other pointer changes nothing. Both S_OK otherwise.
    [[nodiscard]] HRESULT Load(IRecordBuffer* pRec) override;
    // Takes over the source's values that are neither null nor empty, except the owner, groups,
    // rights and replication fields; names this record lacks are passed over, and every name of
    // the source is left unmodified here. E_INVALIDARG for null, E_ACCESSDENIED without W,
    // E_FAIL after an exception (code 2129).
    HRESULT Merge(IRecordBuffer* pRec) override;
    // A new, unsaved copy of the record's fields bound to the same folder (no symbols, no rights).
    [[nodiscard]] HRESULT Duplicate(IRecordBuffer** ppBuffer) override;
    // The record writes (dataobjects/record_write.cpp): the folder's definition fills a statement
    // list that a connection on the folder's entry runs as one unit. 0 on success; E_ACCESSDENIED
    // without the right (Insert C, Update W, Delete D) and nothing written; E_FAIL without folder
    // or session; else the connection's mapping of the failure (a system error number, or -1
    // logged with its native number). Insert first sets the entity type's defaults for a new
    // record, marks the record as stored and reads it back; after an exception its QELKEY is
    // empty. Each write and its log event are one unit: a log row the database refuses takes
    // the write back and fails it (an Insert's record is then new again, its QELKEY empty). Each
    // success drops the record from the folder's record cache (Insert, and a write whose key field
    // was changed, clear the whole cache). After a successful Insert or Update the values are the
    // original values and no field is modified, so the next Update fails (301) only on another
    // client's change. The PASSWORD of a record of the user table is written as its cipher text,
    // which the record then holds; a password without one (a character outside code page 1252, more
    // than 31 characters) refuses the write with E_INVALIDARG, told to the user, nothing written.
    [[nodiscard]] HRESULT Insert() override;
    [[nodiscard]] HRESULT Update() override;
    [[nodiscard]] HRESULT Delete() override;
    HRESULT GetValue(VARIANT Item, VARIANT* pVal) override;
    // GetValue: E_FAIL also after an exception. SetValue (dataobjects/record_set_value.cpp): a
    // symbol is stored without a rights check; a field needs a right of GetRights (RIGHTS A,
    // OWNER_GROUP and WORLD_GROUP G, OWNER O, any other W, or C while the key is incomplete),
    // else E_ACCESSDENIED and the field is untouched; the field's result otherwise. E_FAIL after
    // an exception that came before any result.
    HRESULT SetValue(VARIANT Item, VARIANT newVal) override;
    HRESULT get_Folder(IVantrelFolder** pVal) override;
    HRESULT get_EntityType(BSTR* pVal) override;
    // Calls (dataobjects/record_calls.cpp): the function of that name with the record as the
    // current record; null texts reach the function as null. CallFunction: S_OK and the
    // function's number in *ret (99 for a name nobody knows), E_UNEXPECTED without folder object,
    // E_FAIL after an exception (code 2056). CallStrFunction: the text the function left with
    // "___ReturnString" ("" when it left none); a failing call or expansion is logged (2053 to
    // 2055) and its result returned.
    HRESULT CallFunction(BSTR FuncName, BSTR Arg, BSTR Text, LONG* ret) override;
    // E_POINTER for null, else GetRights and S_OK (dataobjects/record_rights.cpp).
    [[nodiscard]] HRESULT get_ElementRights(LONG* pVal) override;
    HRESULT CallStrFunction(BSTR FuncName, BSTR Arg, BSTR Text, BSTR* ret) override;

protected:
    // Answers IID_IDBRecord, the database layer's view of the object, besides its COM interface.
    void* FindInterface(REFIID iid) override;

private:
    CRecordBuffer();
    ~CRecordBuffer() override;

    // The folder's implementing object, or null.
    CVantrelFolder* FolderObject() const;
    // The folder's session, or null.
    ISession* Session() const;
    // The folder's name for log lines; empty without a folder.
    std::string FolderName() const;
    // After a successful write: every field's current value becomes its original value and its
    // modified flag 0, so that the next write guards against what the database now holds.
    void KeepValuesAsOriginal();
    // Reports the exception being handled as a failure to build fields from a row (code 2017).
    void ReportInitFieldsFailure();
    // Runs an internal accessor's body: an exception is reported with the code and gives E_FAIL.
    HRESULT Accessor(int code, const char* name, const std::function<HRESULT()>& body);

    // The record rights object: kept until a field the rights depend on changes.
    std::unique_ptr<CObjectRights> m_rights;
    const CObjectRights* m_entityTypeRights = nullptr; // borrowed from the object model
    std::optional<std::uint32_t> m_heldRightsWord;     // m_valuesLock; see HoldRightsWord
    FieldsPtr m_fieldCollection;
    std::unique_ptr<std::map<std::u16string, std::u16string>> m_symbols; // m_symbolsLock
    LONG m_fieldCount = -1;
    IVantrelFolder* m_folder = nullptr; // the record's folder
    // The folder object behind m_folder, resolved when the folder is set (null: not resolved);
    // the record's reference, or for a template record the folder owning it, keeps it alive.
    CVantrelFolder* m_folderObject = nullptr;
    CComPtr<IVantrelFolder> m_folderReference; // holds m_folder, except in a template record
    FieldVector m_fields;
    int m_newRecord = 1;
    CRITICAL_SECTION m_valuesLock;
    CRITICAL_SECTION m_symbolsLock;
};
