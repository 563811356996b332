#pragma once
// NamedRecordBuffer: a session's records kept under names (compared in upper case) for the
// session's life, so that one script call can make or fill a record and later ones change,
// write, edit, export or hand it on. Each entry holds a record made empty for a folder; Push puts
// another record in its place until Pop, and a client view may be kept with it. Names are chosen
// by the caller or generated ("___RECORD_" and a process-wide hexadecimal counter). Results are
// the record methods' HRESULTs passed on, 0 for success and -1 for an unknown name or a missing
// argument, unless a member says otherwise. Used on the session's calling thread without a
// lock; the name counter is atomic.

#include "interfaces/export_xml_doc.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_ptr.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct ISession;
struct IVantrelFolder;
struct VTL_DB_WD;

// One named record: its current record, the one a Push set aside, its view and its name as given.
class NamedRecordBufferEntry {
public:
    NamedRecordBufferEntry(CComPtr<IRecordBuffer> record, std::string name);
    // Restores a record set aside, then releases the records and the view.
    ~NamedRecordBufferEntry();
    NamedRecordBufferEntry(const NamedRecordBufferEntry&) = delete;
    NamedRecordBufferEntry& operator=(const NamedRecordBufferEntry&) = delete;

    IRecordBuffer* GetCurrent() const { return m_current; }
    IRecordBuffer* GetSaved() const { return m_saved; }
    IViewBase* GetView() const { return m_view; }
    const std::string& GetName() const { return m_name; }
    // Makes the record (a reference held) current in place of the one held before.
    void Replace(IRecordBuffer* record) { m_current = record; }
    // An earlier Push is undone first (one level only); the current record is set aside and the
    // given one (a reference held) becomes current. Nothing for a null record.
    void Push(IRecordBuffer* record);
    // With a record set aside: the current one is released and the saved one is current again.
    void Pop();
    // Holds the view (null: none) in place of the one held before.
    void SetView(IViewBase* view) { m_view = view; }
    // Sets every field of the current record to an empty value, from the last to the first.
    void ClearValues();
    // Sets one field of the current record to the text (an empty value for a null or blank
    // text). The field is a 0-based index when the text begins with a digit (an index beyond
    // the fields names none, and the record refuses it), the symbol "..NAME" for "Symbol:NAME"
    // or "Symbol.NAME" ("Symbol" compared without regard to case, blanks allowed before the
    // separator, trailing blanks of the name dropped), else the field of that name. Nothing for
    // an empty field text.
    void SetValues(const char* field, const char* value);
    // The field's value as script functions read it (padded to its defined length, dates as
    // YYYYMMDD); none for an empty field name or a field without a value.
    std::optional<std::string> GetValueText(ISession* session, const char* field) const;

private:
    CComPtr<IRecordBuffer> m_current;
    CComPtr<IRecordBuffer> m_saved;
    CComPtr<IViewBase> m_view;
    std::string m_name;
};

class NamedRecordBuffer {
public:
    explicit NamedRecordBuffer(ISession* session);
    // Deletes every entry (DeleteAll).
    virtual ~NamedRecordBuffer();
    NamedRecordBuffer(const NamedRecordBuffer&) = delete;
    NamedRecordBuffer& operator=(const NamedRecordBuffer&) = delete;

    // Deletes an entry of the name, then makes one holding a new empty record of the folder: 0;
    // -1 for an empty name, a null folder or a folder that makes no record (no entry then).
    // Traced (3651) when the test mask has all of 0x2C.
    int RecordBuffer_Create(IVantrelFolder* folder, const char* name);
    // RecordBuffer_Create under the next generated name that no entry has: the entry's name
    // (valid while the entry lives), or null when the creation failed.
    const char* CreateUnique(IVantrelFolder* folder);
    // Deletes the entry: 0; 2 for an empty name; -2 for an unknown one.
    int Destroy(const char* name);
    // The entry of the name; null for an empty name (null or blank) or an unknown one.
    NamedRecordBufferEntry* Find(const char* name);
    // 0 and the current record with a reference for the caller; -1 (null) for a null out
    // pointer or an unknown name.
    int Get(const char* name, IRecordBuffer** record);
    // Merge of the source into the current record; Load empties the current record first.
    int Merge(const char* name, IRecordBuffer* source);
    int Load(const char* name, IRecordBuffer* source);
    // 0 when the source's Duplicate gave a record, which becomes current; -2 when it did not.
    int Duplicate(const char* name, IRecordBuffer* source);
    // Empties the current record: 0.
    int Init(const char* name);
    // NamedRecordBufferEntry::SetValues: 0; -1 also for an empty field text.
    int Set(const char* name, const char* field, const char* value);
    // Inserts the current record: Insert's HRESULT. A record with the status field first gets
    // the start status (an empty start key is not written), and after a successful insert the
    // OnEnter command of its status runs.
    int Insert(const char* name);
    // Update of the current record: its HRESULT.
    int Update(const char* name);
    // The client's edit of the current record in the named view (titled with the product
    // headline): its HRESULT; -2 after the user was told that the record lacks the W right.
    int Edit(const char* name, const char* configName, bool modal);
    // NamedRecordBufferEntry::Push: 0; 1 for a null record.
    int Push(const char* name, IRecordBuffer* record);
    int Pop(const char* name);
    int SetView(const char* name, IViewBase* view);
    // Fills fields of the named record with new values (typically keys) by the items
    // FIELD=expression of the "<type>KeyGen" symbol, each expression substituted for a new record
    // of the entity type's identity folder that holds the named record's values: the number
    // (from 1) of the first item that changed its field, 0 when none did; -2 without the symbol
    // (logged, 3701), -3 when the identity folder makes no record (logged, 3702). The session
    // variable Generated_Fields lists the changed fields.
    [[nodiscard]] int KeyGen(const char* name, const char* type);
    // Calls the function by name in a copy of the calling context (null: a new one) that holds
    // the current record and the entry's view (when one is set), without folder, selection or
    // active element: the function's result.
    int Call(const char* name, VTL_DB_WD* context, const char* function, const char* argument,
             const char* text);
    // Hands the current record with the extra name/value pairs to the session's current XML
    // export document, as one ROW (WriteXmlBase: in its base form): 0 when the document wrote it;
    // -1 for an unknown name, without a document or a current record, and when it refused.
    int WriteXml(const char* name, const IExportXmlDoc::ExtraFields& extra);
    int WriteXmlBase(const char* name, const IExportXmlDoc::ExtraFields& extra);
    // Copies the record's document files into the folder (event 12 logged): the copy's result
    // (0 done, 1 no directory, 2 no file name); -2 for an empty destination or an unknown name.
    int ExportFiles(const char* name, const char* destination);
    // Copies the document files of the source folder into the record's (event 13 logged): the
    // copy's result; -2 for an empty source or an unknown name; 0 when the record has no
    // FILE_TYPE or FILE_NAME field.
    int ImportFiles(const char* name, const char* source, const char* docType,
                    const char* fileName);
    // Deletes every entry.
    void DeleteAll();

private:
    // Whether the session's test mask has all of the registry's trace bits.
    bool Traced() const;
    // The entry's current record and the session's current document for a WriteXml: false when
    // either is missing.
    bool ForExport(const char* name, IRecordBuffer*& record, IExportXmlDoc*& document);

    ISession* m_session;
    std::map<std::string, std::unique_ptr<NamedRecordBufferEntry>> m_entries; // by upper-case name
};
