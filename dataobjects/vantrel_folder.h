#pragma once
// CVantrelFolder: the server's handle on one configured table or view of a session: its name and
// view name, its primary key, the description of its fields, an empty template record from which
// new record buffers are copied, its database object definition and its connection entry. The
// session's folders come from GetFolder, one per upper-cased name, kept in the session's folder
// map; CreateFolder makes one outside the map. QueryInterface with IID_NULL gives the object itself
// without a reference, and get_Class a 32-bit handle that FromInterface resolves. Used on its
// session's threads, one call at a time, except the record reads (which hold the record lock) and
// GetFolder (which holds the session's folder lock).

#include "dataobjects/folder_record_cache.h"
#include "dataobjects/key_gen_start_value_cache.h"
#include "dataobjects/menu_state_cache.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/text_list_cache.h"
#include "interfaces/db_folder.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/ado/command.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_object.h"
#include "platform/os/global_memory.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CDBObjDef;
class CObjectModel;
struct EvalState;
struct ExprNode;
struct IDataObject;
class CDMLStmtList;
class CVantrelConnection;
struct ISession;
struct VTL_DB_WD;
template <class T> class CTWydCommand;
namespace database {
struct BaseFieldInfo;
}
// Record ids.
class RecIdKeyHelper;
namespace dataobjects {
class RecordRow;
}

class CVantrelFolder : public platform::com::ComObject<CVantrelFolder, IDBFolder> {
public:
    // The description of the view's fields, read once from the template record.
    class field_info_cache {
    public:
        // Fills the cache from the folder's template record (built first when missing); later
        // calls answer at once. False when that fails (reported to the session, codes 2033 and
        // 2034).
        bool Init(CVantrelFolder& folder);
        // Makes the next Init fill the cache again.
        void Invalidate() { m_initialised = false; }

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

    // The session's ready folder of that name (any letter case), or null. Under the session's
    // folder lock: found in the session's folder map, or made (definition, connection entry,
    // primary key, field information, select-by-key command) and kept there even when it fails,
    // so that a name that failed answers null for the rest of the session without a second
    // attempt (the reasons are in the error log); but a folder the database failed to open is
    // not kept, and the next call makes it anew. No reference is added for the caller: the map
    // holds it. Registers the script functions "isConnected" and "mkPassWord" once per process.
    static CVantrelFolder* GetFolder(const std::string& name, ISession* session);
    // Makes a folder of that name for the session as GetFolder does, without the folder map. The
    // caller holds the one reference; IsReady tells whether the folder can be used. Null only
    // when memory runs out.
    static CVantrelFolder* CreateFolder(const char16_t* name, ISession* session);
    // The implementing object behind the interface (through get_Class), or null.
    static CVantrelFolder* FromInterface(IVantrelFolder* folder);

    bool IsReady() const { return m_ready; }
    // Clears view name, key list and title and stores the name; from the folder type's symbols
    // of the session's object model: the view name (DBVIEW), the entity type (ENTITY_TYPE) and
    // the title (TITLE, expanded by the session's substitution). Without object model or DBVIEW
    // the view is the folder's name. True.
    bool ReadDefinition(const CComBSTR& name);
    // Makes the object definition, normalises the view name to owner.object, reads the key list
    // and the field information; true when the folder is ready.
    bool ReadPrimaryKeys();
    // Opens the view's empty result set on the connection and makes the template record from it;
    // S_OK or E_FAIL (logged, code 2060).
    HRESULT OpenRecordset(CVantrelConnection& connection, _RecordsetPtr& recordset);
    // True when a connection from the folder's handle id connects; false without a handle id.
    bool CheckConnection();

    int GetKeyCount() const override { return static_cast<int>(m_keyFieldNames.size()); }
    // The field number of key field i; -1 when i is no key position.
    int GetKeyFieldNo(int i) override;
    // The position of the field number among the key fields; -1 for no key field.
    int FindKeyIndex(int fieldNo) override;
    // Copies of the view name and the key list (names joined by commas); false and an empty text
    // when empty.
    bool GetViewNameBstr(CComBSTR& out) const override;
    bool GetKeyFieldList(CComBSTR& out) const override;
    // The field count (the field information filled first); 0 when it cannot be had.
    int GetFieldCount();
    // The definition's base-table names appended to list; the list's size.
    int GetTableNames(std::vector<std::string>& list);
    // The base-table field behind a field: for a base-table folder the name itself; for a view the
    // base field from the view definition, read on first use; false when the field has none.
    bool MapFieldToBaseTable(const CComBSTR& viewField, CComBSTR& out);
    // The definition's statements of the record appended to the list; E_FAIL without definition.
    HRESULT GenerateInsert(IRecordBuffer* record, CDMLStmtList& list) override;
    HRESULT GenerateUpdate(IRecordBuffer* record, CDMLStmtList& list) override;
    HRESULT GenerateDelete(IRecordBuffer* record, CDMLStmtList& list) override;
    bool BaseTableInViewDef(const std::string& table);
    // The record's key condition: each key field, in key order, as name=value joined by " AND "
    // (texts quoted with doubled quotes, numbers as plain decimal numbers with a first comma read
    // as the point, an empty value NULL). E_INVALIDARG (logged, code 2038) when a numeric key
    // value is no such number.
    HRESULT buildwhere(IRecordBuffer* record, BSTR* out) override;

    // Record ids (dataobjects/folder_rec_id.cpp): the key values packed into a record-key blob
    // (RecIdKeyHelper) and interned in the process-wide record-id table, so that equal keys get
    // one id across sessions and threads; for a key of several fields each field's blob is
    // interned too and related to the whole key's id. The table locks itself; of the folder,
    // buildRecIDFromRow reads only the name (the key count comes with the row), so a reader
    // thread may call it.
    //
    // The id of the record's current key values: S_OK, or E_FAIL with id 0 when a key field is
    // null, of a type neither numeric nor text (code 2117), the key has more than 32 fields or
    // packs to more than 8192 bytes.
    HRESULT buildRecID(IRecordBuffer* record, LONG* id);
    // The same from a reader's row whose columns 1 to n hold the n key fields in key order: a
    // text column as a text, a float column as a number, so that the row and the record read
    // into a buffer share one id. A column not read as it is or of another type: code 2116.
    HRESULT buildRecIDFromRow(const dataobjects::RecordRow& row, LONG* id);
    // Appends the key of a key condition "NAME=value AND ..." to the writer key, in key order:
    // each named key field as a present value, each other as a missing one (an empty text or
    // 0.0). A quoted value is the text between its quotes, a doubled quote standing for one.
    // False when the key cannot be packed (more than 32 fields, more than 8192 bytes).
    bool BuildSyncWhere(const char* keyText, RecIdKeyHelper& key);

    // Record reads (dataobjects/folder_record_access.cpp). Reads by id and by key hold the record
    // lock for the whole call, so the select-by-key command and its parameters serve one read at
    // a time; the record cache has its own lock.
    // Prepares the select-by-key command on a connection of the view's name, one parameter per
    // key field; a key of more than ten fields reads by literal values instead. S_OK, or E_FAIL
    // (logged, code 4000).
    HRESULT PrepareADOCommand();
    // The record of the id read by a literal select of its key values (through the cache):
    // S_OK with the record; the database's failure (logged with 2959) when the read fails, E_FAIL
    // for an id never handed out (2030 when traced) or no row.
    HRESULT get_RecordAtRecIdSelectDirect(LONG RecID, IRecordBuffer** ppBuffer);

    // The connection entry's index in the session's list; -1 until obtained.
    int GetConnectionHandle() const override { return m_connectionHandle; }
    ISession* GetUser() const override { return m_session; }
    void SetUser(ISession* session) { m_session = session; }
    const CComBSTR& GetNameRef() const { return m_name; }
    // Whether the folder is one of the import's staging folders (typed as "Folder_Import"): its
    // rows are the import's work, not elements of the database.
    bool IsStagingFolder() const;
    // The session's database trace mask; 0 without a session.
    int GetTraceFlags() const override;
    // The object definition, made on first use; null when the view is neither table nor view.
    CDBObjDef* GetDBObjDef() override;

    // Registry and life (dataobjects/folder_registry.cpp).
    // Takes n as the process-wide record-cache size of folders made afterwards when 1 <= n <=
    // 1000; the size in force (200 at first). Any thread; the last write wins.
    static int SetCacheSize(int n);
    // When the base table is one of the folder's: reads the fields again, drops the kept key
    // field numbers and the cached records, tells the client (action 10); true. Else false.
    bool ResetFolder(const std::string& baseTable);
    // Whether the folder type's symbol "ExcludeFromDBDataSync" is true or 1; read once.
    bool IsExcludedFromDBDataSync();
    // A change of a base-table row (action 1 delete, 2 insert, 3 update, with the row's key
    // condition in the base table) carried to the folder (dataobjects/folder_data_sync.cpp).
    // DBDataSyncOneCheck, for an insert into a table that the view reads, drops the folder's text
    // lists and selects the new row; false when the view does not read the table or the
    // selection cannot be counted, else true. DBDataSyncOne, when the view reads the table, drops
    // the text lists whose id holds the folder's name; for the three actions it drops the cached
    // records of the row and tells the client of each record id the change touches (NotifyAction
    // with the action and the folder's name), a deleted row's ids found by its key in the
    // record-id table and kept in the process-wide deleted-record cache for the next folder on
    // the table. Always 0: failures are reported (code 2400) and end the call.
    bool DBDataSyncOneCheck(const std::string& baseTable, int action, const std::string& key);
    int DBDataSyncOne(const std::string& baseTable, int action, const std::string& key);
    // The text lists built for the folder's fields, by id.
    TextListCache& GetTextListCache() { return m_textListCache; }
    // How many records the folder's record cache has stored since the folder was made; 0 once
    // its resources are released.
    ULONG GetRecordCachePutCount();
    // Drops the key field names, the template record, the record cache and the object definition
    // and forgets the session; runs at the session's end and again in the destructor. Afterwards
    // get_User answers E_FAIL and reads fail without reaching the session.
    void ReleaseResources();
    // Adds each key field name (its base-table field when mapToBase) to names; true when the last
    // key field's name was mapped or newly added.
    bool GetKeyFieldNames(bool mapToBase, std::set<std::u16string>& names);
    // Sets out to the owner part of the view name and "." when the view name has one (read
    // against the connection's server and database); else out stays as it is.
    void ResolveKeyTableName(std::string& out);
    // The session's object model; null without session or model.
    CObjectModel* GetObjectModel() const;
    // The script functions: 1 when the context's folder reaches its database, else 0; the
    // password cipher of the trimmed argument (1050 for an empty one, else the cipher's code).
    static int ScriptIsConnected(EvalState* state);
    static int ScriptMkPassWord(EvalState* state, const ExprNode* argument);

    // The working-data context of a call (dataobjects/folder_script_context.cpp): from a client
    // view (its first focused record, its selected records) or from a record and a selection.
    // Nothing is set without folder, nor in the view form without view and folder.
    static void SetupScriptContext(IViewBase* view, IVantrelFolder* folder, VTL_DB_WD* context);
    static void SetupScriptContextRec(IRecordBuffer* focused, IVantrelSelection* selected,
                                      IVantrelFolder* folder, VTL_DB_WD* context);

    // Drag and drop (dataobjects/folder_drag_source.cpp, folder_drop_target.cpp,
    // folder_dropped_messages.cpp). The kinds of dropped data found: own selection snapshots,
    // a shell file list, mail messages.
    static constexpr int kDropOwnData = 1;
    static constexpr int kDropFiles = 2;
    static constexpr int kDropMail = 4;
    // The kind bits of the dropped data; formatName (512 bytes) gets the own format's name, the
    // counts and the single file (a blank and the quoted path, for exactly one file) what the
    // data holds. File names that hold a double quote are not counted (logged, 2170).
    int GetDropDataKind(IDataObject* data, char* formatName, int& fileCount,
                        std::string& singleFileName, int& messageCount);
    // The effect that the folder's effect function for the kind answers in the context; 0 when
    // no kind was found.
    LONG EvalDropEffect(VTL_DB_WD& context, LONG keyState, int kind, const char* formatName,
                        int fileCount, const std::string& singleFileName, int messageCount);
    // The dropped file list as handlers get it: per file a blank and the quoted path; names
    // with a double quote left out (GetDropDataKind logs them).
    std::string GetDroppedFiles(IDataObject* data);
    // The shell file list of the selection's document files (#(DOCNAME0) of each record, when
    // that file exists, at most 1024); null when none was found or a step failed.
    HGLOBAL BuildDragFileNames(IVantrelSelection* selection);
    // Saves the dropped messages (at most 256) as ".msg" compound files in the temporary
    // directory, each with an ".env" companion of its header values when the mail program gave
    // its text table; the list of the saved files (per file a blank and the quoted path). result
    // is S_OK, or the failure of the first message that could not be saved (logged, 2171).
    std::string SaveDroppedMessages(IDataObject* data, HRESULT& result);
    // Writes each line feed as the line-break escape "@(\n)".
    static void EscapeLineBreaks(std::string& text);

    // IVantrelFolder, in the interface's order.
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT Substitute(BSTR InputString, BSTR* pVal) override;
    [[nodiscard]] HRESULT CreateSelection(IVantrelSelection** ppSelection) override;
    HRESULT CreateBuffer(IRecordBuffer** ppBuffer) override;
    HRESULT GetMenu(IViewBase* pView, BSTR Name, IMenu** ppMenu) override;
    HRESULT DoMenuCommand(IViewBase* pView, BSTR MenuName, LONG Command) override;
    HRESULT get_DBTableName(BSTR* pVal) override;
    HRESULT get_DBViewName(BSTR* pVal) override;
    HRESULT GetFieldLen(LONG FieldNo, LONG* pLen) override;
    HRESULT GetFieldType(LONG FieldNo, FieldTypeEnum* pLen) override;
    HRESULT GetFieldDec(LONG FieldNo, LONG* pLen) override;
    HRESULT GetFieldName(LONG FieldNo, BSTR* pName) override;
    HRESULT GetFieldNo(BSTR FieldName, LONG* pFieldNo) override;
    [[nodiscard]] HRESULT TestKey(VARIANT Key, VARIANT_BOOL* pResult) override;
    HRESULT IsFieldUpdateable(IViewBase* pView, BSTR FieldName, VARIANT_BOOL* pResult) override;
    [[nodiscard]] HRESULT UpdateField(IViewBase* pView, BSTR FieldName, VARIANT value) override;
    HRESULT get_Configuration(IInternalConfiguration** pVal) override;
    HRESULT GetConfiguration(CONFIGTYPE Type, IConfigurationComponent** ppComponent) override;
    HRESULT GetTextListFromID(BSTR ID, LONG* pSelectedItem, BSTR* pList) override;
    HRESULT get_EntityType(BSTR* pVal) override;
    [[nodiscard]] HRESULT GetRecordAtRecId(LONG RecID, IRecordBuffer** ppBuffer) override;
    [[nodiscard]] HRESULT GetRecordByKey(IRecordBuffer* pKey, IRecordBuffer** ppBuffer,
                                         LONG* pCount) override;
    [[nodiscard]] HRESULT GetNewKey(BSTR Argument, BSTR* NewKey) override;
    HRESULT InvalidateCacheAtRecId(IViewBase* pView, LONG RecID) override;
    HRESULT CallFunction(IViewBase* pView, BSTR FuncName, BSTR Arg, BSTR Text, LONG* ret) override;
    HRESULT CheckCondition(IViewBase* pView, BSTR Name, VARIANT_BOOL* pVal) override;
    HRESULT GetChkMenuCommand(IViewBase* pView, BSTR MenuName, LONG Command, LONG* pState) override;
    HRESULT get_Class(LONG* pVal) override;
    // The session's IVantrelUser: E_FAIL without a session.
    HRESULT get_User(IVantrelUser** pVal) override;
    HRESULT GetDropEffect(IViewBase* pView, LONG keyState, LONG pOleDataObject,
                          LONG RecIdAtDropPosition, LONG* pEffect) override;
    // A drop of mail messages of which one could not be saved answers that failure; the handler
    // gets the messages that were saved, and is not called when none was.
    [[nodiscard]] HRESULT DoDrop(IViewBase* pView, LONG Effect, LONG pOleDataObject,
                                 LONG RecIdAtDropPosition) override;
    HRESULT PutSelectionInDataSource(IVantrelSelection* pSelection, LONG* pOleDataSource,
                                     LONG* pDropEffects) override;
    HRESULT get_Title(BSTR* pVal) override;
    HRESULT CallFunctionRec(IRecordBuffer* pFocusedRecord, IVantrelSelection* pSelected,
                            BSTR FuncName, BSTR Arg, BSTR Text, LONG* ret) override;
    HRESULT DoMenuCommandRec(IRecordBuffer* pFocusedRecord, IVantrelSelection* pSelected,
                             BSTR MenuName, LONG Command) override;
    HRESULT CheckConditionRec(IRecordBuffer* pFocusedRecord, IVantrelSelection* pSelected,
                              BSTR Name, VARIANT_BOOL* pVal) override;
    HRESULT GetChkMenuCommandRec(IRecordBuffer* pFocusedRecord, IVantrelSelection* pSelected,
                                 BSTR MenuName, LONG Command, LONG* pState) override;
    HRESULT GetMenuRec(IRecordBuffer* pFocusedRecord, IVantrelSelection* pSelected, BSTR Name,
                       IMenu** ppMenu) override;

private:
    CVantrelFolder();
    ~CVantrelFolder() override;

    // Takes the handle id of the connection that serves the view name.
    void ObtainConnectionHandle();
    // A new folder of the upper-cased name with one reference, its session and its definition.
    static CVantrelFolder* NewFolder(const std::string& upperName, ISession* session);
    // The creation steps after the definition: the connection entry, the connection check, the
    // primary key and field information (2141 when they fail), the select-by-key command.
    void OpenOnDatabase();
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
    ISession* m_session = nullptr;
    LONG m_classHandle;
    // Registry (dataobjects/folder_registry.cpp): the title (TITLE expanded), and whether the
    // folder is excluded from the data sync (-1 not read yet, 0, 1).
    CComBSTR m_title;
    int m_dataSyncExclusion = -1;
    // Script calls (dataobjects/folder_com_script.cpp, folder_com_substitute.cpp): the steps
    // shared by the view and record forms, and the menu-command states remembered for the record
    // last asked about.
    LONG MenuStateOf(int condition) const;
    const CTWydCommand<char>* FindMenuCommand(LONG command) const;
    HRESULT MenuStep(VTL_DB_WD& context, BSTR name, IMenu** ppMenu);
    HRESULT CommandStep(VTL_DB_WD& context, LONG command);
    HRESULT StateStep(VTL_DB_WD& context, LONG command, LONG* pState);
    HRESULT CallStep(VTL_DB_WD& context, BSTR FuncName, BSTR Arg, BSTR Text, LONG* ret);
    // The text through the session's normal or database-specific substitution list in a context
    // holding this folder into out (empty without session or result): S_OK, or E_FAIL with the
    // text as it came when a call of it failed.
    HRESULT SubstituteThroughList(const std::string& text, bool databaseSpecific, CComBSTR& out);
    MenuStateCache m_menuStateCache;
    // The keys GetNewKey was handed, by request (dataobjects/key_gen.cpp).
    KeyGenStartValueCache m_keyGenCache;
    // The text lists built for the folder's fields; the data sync drops the stale ones.
    TextListCache m_textListCache;
    // Record reads (dataobjects/folder_record_access.cpp, folder_field_update.cpp).
    // True (logged with 2030 when the trace flags are above 1) when the id was never handed out.
    bool ReportInvalidRecId(LONG RecID);
    // A new record filled from the recordset's current row, marked as stored, cached under the
    // id and handed out; E_FAIL when it cannot be made.
    HRESULT CacheRecordFromRow(LONG RecID, _Recordset* recordset, IRecordBuffer** ppBuffer);
    // The view's focus selection and the record (and, when asked, record id) at its position 0;
    // E_FAIL for an empty focus, else the failing call's result.
    HRESULT FocusedRecord(IViewBase* pView, CComPtr<IVantrelSelection>& selection, LONG* recId,
                          CComPtr<IRecordBuffer>& record);
    std::recursive_mutex m_recordLock;
    // As many slots as the process-wide record-cache size in force when the folder was made.
    std::unique_ptr<CFolderRecordCache> m_recordCache;
    // Set by a key whose values do not fit the parameters' types, and for keys of more than ten
    // fields: reads by id use the literal select for the rest of the folder's life.
    bool m_directSelect = false;
    _CommandPtr m_selectByKey;
    _ParameterPtr m_keyParameters[kKeptKeyNumbers];
};
