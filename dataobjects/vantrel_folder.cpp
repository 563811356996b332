/*
 * Builds a folder from the object model and opens it on the database, then serves selections,
 * record buffers and change statements from what it found. CreateFolder runs the two stages in
 * order: NewFolder sets the session and reads names, entity type and title, then OpenOnDatabase
 * obtains a connection handle and reads the primary keys. Failures of the second stage are logged
 * and leave a folder object that is not ready. The object definition, the base-field map and the
 * template record are made on demand and reused by later calls.
 */
#include "dataobjects/vantrel_folder.h"

#include "base/ansi_case.h"
#include "base/comma_list.h"
#include "base/error_log.h"
#include "base/text_scan.h"
#include "base/trimmed_text.h"
#include "database/db_obj_def.h"
#include "database/db_obj_def_view.h"
#include "database/db_trace.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"
#include "dataobjects/folder_by_name.h"
#include "dataobjects/vantrel_selection.h"
#include "exchange/staging_etype_folder.h"
#include "interfaces/session.h"
#include "platform/ado/ado_error.h"
#include "platform/com/code_page.h"
#include "platform/com/object_handles.h"
#include "types/object_model.h"

#include <new>
#include <strings.h>

namespace {

// The kind under which folders register their class handles.
// The command timeout of the folder's own short-lived connections.
constexpr int kFolderCommandTimeout = 30;
// Database trace bits: the folder's reads, and the timers of its creation.
constexpr int kTraceReads = 0x4;
constexpr int kTraceTimers = 0x8000;

// The folder type whose entity type a folder's records have: the folder's own; for a qualified
// name (owner.table) without a type of its own, the type named by the table, so that a table's
// rows keep their type's rights under every name the table is reached by.
std::string EntityTypeSource(CObjectModel& model, const std::string& name) {
    // With "dbo.ELEMENT" the result is "ELEMENT", unless the model has a container of exactly the
    // qualified name, which then keeps its own type. The last dot counts, so further qualifiers in
    // front are dropped as well. Without a container map the name is given back as it is.
    const CModuleContainerMap* map = model.GetContainerMap();
    const size_t dot = name.rfind('.');
    if (map == nullptr || dot == std::string::npos || map->FindContainerExact(name.c_str()))
        return name;
    return name.substr(dot + 1);
}

} // namespace

CVantrelFolder::CVantrelFolder()
    : m_classHandle(
          platform::com::RegisterObjectHandle(static_cast<IDBFolder*>(this), kFolderHandleKind)),
      m_recordCache(std::make_unique<CFolderRecordCache>(SetCacheSize(0))) {}

CVantrelFolder::~CVantrelFolder() {
    // The session's folder map holds a reference to each of its folders, so a folder dies only
    // after it has left the map; the session's end has already made it forget the session.
    ReleaseResources();
    m_baseFields.reset();
    // Pairs with the registration in the constructor, which gave out this object's address under
    // the handle.
    platform::com::RevokeObjectHandle(m_classHandle);
}

// A null name is treated as an empty one. The caller owns one reference to the result and gets
// null only when memory runs out; a folder that could not be opened is returned all the same.
CVantrelFolder* CVantrelFolder::CreateFolder(const char16_t* name, ISession* session) {
    std::string upper = platform::com::WideToAnsi(name ? name : u"");
    base::ansi_upper(upper);
    const CDBTraceTimer timer("CVantrelFolder::GetFolder()", upper.c_str(), kTraceTimers,
                              session ? session->GetDBTraceFlags() : 0);
    CVantrelFolder* folder = NewFolder(upper, session);
    if (folder != nullptr)
        folder->OpenOnDatabase();
    return folder;
}

CVantrelFolder* CVantrelFolder::NewFolder(const std::string& upperName, ISession* session) {
    CVantrelFolder* folder = new (std::nothrow) CVantrelFolder();
    if (folder == nullptr)
        return nullptr;
    // This reference is the one the caller receives. It is taken before the calls below, so that a
    // temporary reference taken and released inside them cannot destroy the new object.
    folder->AddRef();
    // The session has to be set before the definition is read, because ReadDefinition gets the
    // object model through it.
    folder->SetUser(session);
    folder->ReadDefinition(CComBSTR(std::string_view(upperName)));
    return folder;
}

void CVantrelFolder::OpenOnDatabase() {
    // A handle is asked for once: m_handleObtained is set even when no valid handle came back, so
    // a second call does not try again.
    if (m_connectionHandle == -1 && !m_handleObtained)
        ObtainConnectionHandle();
    if (!CheckConnection())
        return;
    if (!ReadPrimaryKeys()) {
        errplog(2141, "Folder %s could not be created", m_name.ToAnsi().c_str());
        return;
    }
    // A folder whose command cannot be prepared reads by literal key values.
    PrepareADOCommand();
}

CVantrelFolder* CVantrelFolder::FromInterface(IVantrelFolder* folder) {
    // A null stays null through the cast. The cast is not checked at run time, so it relies on
    // DBFolderOf giving only objects of this class.
    return static_cast<CVantrelFolder*>(DBFolderOf(folder));
}

void CVantrelFolder::ObtainConnectionHandle() {
    const std::string view = m_viewName.ToAnsi();
    // This connection is made by view name, because there is no handle yet; the other short-lived
    // connections of the folder are made by the handle obtained here.
    CVantrelConnection connection(m_session, view.c_str(), kFolderCommandTimeout);
    // Only the handle is wanted here. A failed connect is in the error log, and the folder's
    // reads, which connect again, fail with it.
    (void)connection.Reconnect();
    {
        const CDBTraceTimer timer("GetOrCreateConnectionHandle:", view.c_str(), kTraceTimers,
                                  GetTraceFlags());
        // The handle is taken whether or not the connect succeeded; CheckConnection later decides
        // if it can be used.
        m_connectionHandle = connection.GetHandleId();
        m_handleObtained = true;
    }
    if (!connection.IsConnected())
        connection.ReportConnectError(true);
    connection.Close();
}

// Starts from empty texts, so nothing of an earlier definition remains when a symbol is missing.
// Without a session or model only the names are set, the view being the folder's name. The result
// is always true, which is why NewFolder does not look at it.
bool CVantrelFolder::ReadDefinition(const CComBSTR& name) {
    m_viewName.Empty();
    m_keyList.Empty();
    m_title.Empty();
    m_name = name;
    if (CObjectModel* model = GetObjectModel()) {
        const std::string type = name.ToAnsi();
        std::string value;
        if (model->GetTypeSymbol(type.c_str(), "DBVIEW", value))
            m_viewName = CComBSTR(std::string_view(value));
        // The result of the next lookup is not tested. Without this clear, a lookup that leaves
        // the text alone would make the view name the entity type.
        value.clear();
        model->GetTypeSymbol(EntityTypeSource(*model, type).c_str(), "ENTITY_TYPE", value);
        m_entityType = CComBSTR(std::string_view(value));
        value.clear();
        if (model->GetTypeSymbol(type.c_str(), "TITLE", value)) {
            CComBSTR expanded;
            // The session is not null here, since GetObjectModel gives a model only through it. If
            // the substitution fails the title stays empty.
            if (SUCCEEDED(m_session->Substitute(CComBSTR(std::string_view(value)), &expanded)))
                m_title.Attach(expanded.Detach());
        }
    }
    // Without a configured view the view is the table or view of the folder's name.
    if (m_viewName.Length() == 0)
        m_viewName = name;
    return true;
}

// Checks the view name, makes the object definition, reduces the name to owner and object, and
// reads the key fields. The folder counts as ready only when there is at least one key field; each
// earlier exit logs its reason and leaves m_ready untouched.
bool CVantrelFolder::ReadPrimaryKeys() {
    // Only a whole name names a table or view: a name with anything behind it ("ELEMENT; ...")
    // or with a part left out is none, and never the name it starts with.
    const std::string written = base::TrimmedText(m_viewName.ToAnsi());
    const CRemoteDBUtils name(written.c_str(), "", "");
    if (!name.IsComplete() || name.GetRest() != written) {
        errplog(2142, "Folder %s: \"%s\" is no name of a table or view", m_name.ToAnsi().c_str(),
                written.c_str());
        return false;
    }
    // The definition is made with the name as configured, before the block below shortens it.
    m_dbObjDef = NewCDBObjDef(m_viewName, this);
    {
        CVantrelConnection connection(m_session, m_connectionHandle, kFolderCommandTimeout);
        const std::string view = m_viewName.ToAnsi();
        const CRemoteDBUtils parts(view.c_str(), connection.GetDatabaseName().c_str(),
                                   connection.GetServerName().c_str());
        // Owner "dbo" and object "ELEMENT" give "dbo.ELEMENT"; without an owner it is "ELEMENT"
        // alone. Later queries of the folder, such as the one in OpenRecordset, use this form.
        const std::string normalised = empty_str(parts.GetOwner())
                                           ? parts.GetObjectName()
                                           : parts.GetOwner() + "." + parts.GetObjectName();
        m_viewName = CComBSTR(std::string_view(normalised));
    }
    if (m_dbObjDef == nullptr) {
        errplog(2142, "CDBObj for Folder %s could not be created ", m_viewName.ToAnsi().c_str());
        return false;
    }
    m_keyList.Empty();
    // A view none of whose base tables gives a key has no key either.
    if (FAILED(m_dbObjDef->GetDBKeyFieldNames(m_keyList)) || m_keyList.Length() == 0) {
        errplog(2142,
                "Error retrieving KeyFields for Folder %s, Table/View %s\nCheck primary keys !",
                m_name.ToAnsi().c_str(), m_viewName.ToAnsi().c_str());
        // Dropping the definition makes GetDBObjDef build a new one on the next use instead of
        // handing out one without keys.
        m_dbObjDef.reset();
        return false;
    }
    if (GetTraceFlags() & kTraceReads)
        DBTrace("Read primary keys " + m_keyList.ToAnsi() + " of " + m_viewName.ToAnsi() + " in " +
                m_name.ToAnsi());
    // Missing field information does not stop the folder: the failure is logged and the folder
    // still becomes ready, as its keys are known.
    try {
        m_fieldInfo.Init(*this);
    } catch (...) {
        errplog(2300, "OpenRecordset failed for folder: %s , DBView: %s", m_name.ToAnsi().c_str(),
                m_viewName.ToAnsi().c_str());
    }
    m_ready = true;
    return true;
}

// Opens a recordset of the view's columns and makes the template record from it, which
// CreateBuffer duplicates. The caller's recordset is replaced and is closed again on success. COM
// errors are caught here and come out as E_FAIL.
HRESULT CVantrelFolder::OpenRecordset(CVantrelConnection& connection, _RecordsetPtr& recordset) {
    bool opening = true;
    try {
        if (recordset != nullptr && recordset->GetState() == adStateOpen)
            recordset->Close();
        recordset.Release();
        platform::ado::Check(recordset.CreateInstance("ADODB.Recordset"));
        // The condition is never true, so the query brings the column descriptions but no rows.
        const std::string text = " SELECT * FROM " + m_viewName.ToAnsi() + " WHERE 1=0";
        if (GetTraceFlags() & kTraceReads)
            DBTrace("OpenRecordset: Folder " + m_name.ToAnsi() + " ; " + text);
        IDispatch* active = connection.GetADOConnection();
        platform::ado::Check(recordset->Open(CComVariant(std::string_view(text)),
                                             CComVariant(active), adOpenForwardOnly, adLockReadOnly,
                                             adCmdText));
        m_keyFieldNames.clear();
        // The names come from the key list that ReadPrimaryKeys filled; while that is empty, no
        // key names result.
        for (const std::string& key : splitcommalist(m_keyList.ToAnsi().c_str()))
            m_keyFieldNames.push_back(platform::com::AnsiToWide(key));
        // Cached key numbers and the old template belong to the previous set of columns, so both
        // go before the new template is made.
        m_keyNumbersCached = false;
        m_templateRecord.Release();
        CRecordBuffer* record = nullptr;
        platform::ado::Check(CRecordBuffer::CreateInstance(&record));
        // Holds the new record while it is initialised and releases it if one of the steps below
        // throws.
        const CComPtr<CRecordBuffer> created(record);
        if (!created->SetFolderAndInit(this, recordset, false))
            _com_issue_error(E_FAIL);
        // The folder owns its template. A counted reference from the template back to the folder
        // would form a cycle and keep both alive.
        created->ReleaseFolderReference();
        m_templateRecord = created.p;
        // From here on the template is complete. An error in the Close below is still reported,
        // but no longer discards the template and the key names.
        opening = false;
        recordset->Close();
        return S_OK;
    } catch (const _com_error& e) {
        if (opening) {
            recordset.Release();
            m_templateRecord.Release();
            m_keyFieldNames.clear();
            errplog(2060,
                    "CVantrelFolder::OpenRecordset failed! Check Viewdefinition! "
                    "Folder:\"%s\"; DBView:\"%s\";",
                    m_name.ToAnsi().c_str(), m_viewName.ToAnsi().c_str());
        } else {
            if (m_session)
                m_session->ReportComError(e, 2060);
            errplog(2060,
                    "COM-Error occured, no error-Information availabe OpenRecordset Folder %s",
                    m_name.ToAnsi().c_str());
        }
    } catch (...) {
        errplog(2060, "Unhandled Exception in OpenRecordset Folder %s", m_name.ToAnsi().c_str());
    }
    return E_FAIL;
}

bool CVantrelFolder::CheckConnection() {
    // A folder without a handle is refused without a connection attempt; otherwise the test is a
    // real reconnect.
    if (m_connectionHandle < 0)
        return false;
    CVantrelConnection connection(m_session, m_connectionHandle, kFolderCommandTimeout);
    return connection.Reconnect();
}

bool CVantrelFolder::GetViewNameBstr(CComBSTR& out) const {
    out = m_viewName;
    return out.Length() > 0;
}

bool CVantrelFolder::GetKeyFieldList(CComBSTR& out) const {
    out = m_keyList;
    return out.Length() > 0;
}

int CVantrelFolder::GetTableNames(std::vector<std::string>& list) {
    if (CDBObjDef* definition = GetDBObjDef())
        definition->GetTableNames(list);
    // Counts the list as it stands, so without a definition the names the caller passed in are
    // still counted.
    return static_cast<int>(list.size());
}

// For a base table a field maps to itself. For a view the answer comes from a map read on the
// first call and then reused. A field that is unknown or has no base field gives false and leaves
// out unchanged.
bool CVantrelFolder::MapFieldToBaseTable(const CComBSTR& viewField, CComBSTR& out) {
    CDBObjDef* definition = GetDBObjDef();
    if (definition == nullptr)
        return false;
    if (definition->IsBasetable()) {
        out = viewField;
        return true;
    }
    if (!m_baseFields) {
        // Filled once; a view whose base fields cannot all be read keeps what was found.
        m_baseFields = std::make_unique<database::ViewFieldInfo>();
        // If the definition is not a view the map stays empty, and no field is mapped.
        if (auto* view = dynamic_cast<CDBObjDefView*>(definition))
            view->GetBaseTableFieldInfo(*m_baseFields);
    }
    const std::u16string field(viewField.m_str ? viewField.m_str : u"", viewField.Length());
    const auto found = m_baseFields->find(field);
    if (found == m_baseFields->end() || !found->second.mapped)
        return false;
    out =
        CComBSTR(static_cast<UINT>(found->second.baseField.size()), found->second.baseField.data());
    return true;
}

// The object definition writes the statements into the list, for update and delete as well.
// Without a definition the three give E_FAIL and leave the list alone.
HRESULT CVantrelFolder::GenerateInsert(IRecordBuffer* record, CDMLStmtList& list) {
    CDBObjDef* definition = GetDBObjDef();
    return definition ? definition->Insert(record, list) : E_FAIL;
}

HRESULT CVantrelFolder::GenerateUpdate(IRecordBuffer* record, CDMLStmtList& list) {
    CDBObjDef* definition = GetDBObjDef();
    return definition ? definition->Update(record, list) : E_FAIL;
}

HRESULT CVantrelFolder::GenerateDelete(IRecordBuffer* record, CDMLStmtList& list) {
    CDBObjDef* definition = GetDBObjDef();
    return definition ? definition->Delete(record, list) : E_FAIL;
}

bool CVantrelFolder::BaseTableInViewDef(const std::string& table) {
    CDBObjDef* definition = GetDBObjDef();
    return definition != nullptr && definition->BaseTableInViewDef(table);
}

bool CVantrelFolder::GetKeyFieldNames(bool mapToBase, std::set<std::u16string>& names) {
    bool last = false;
    // The key names are those of the last OpenRecordset, so before one has run the set is left as
    // it was. When mapping, a key without a base field is left out.
    for (const std::u16string& key : m_keyFieldNames) {
        const CComBSTR name(static_cast<UINT>(key.size()), key.data());
        if (mapToBase) {
            CComBSTR base;
            last = MapFieldToBaseTable(name, base);
            if (last)
                names.emplace(base.m_str ? base.m_str : u"", base.Length());
        } else {
            last = names.insert(key).second;
        }
    }
    return last;
}

void CVantrelFolder::ResolveKeyTableName(std::string& out) {
    CVantrelConnection connection(m_session, m_connectionHandle, kFolderCommandTimeout);
    const std::string view = m_viewName.ToAnsi();
    const CRemoteDBUtils parts(view.c_str(), connection.GetDatabaseName().c_str(),
                               connection.GetServerName().c_str());
    // The owner comes with its dot, ready to stand before a table name: "dbo.ELEMENT" gives
    // "dbo.". Without an owner the caller's text stays as it was.
    if (!empty_str(parts.GetOwner()))
        out = parts.GetOwner() + ".";
}

CObjectModel* CVantrelFolder::GetObjectModel() const {
    return m_session ? m_session->GetObjectModel() : nullptr;
}

int CVantrelFolder::GetTraceFlags() const {
    return m_session ? m_session->GetDBTraceFlags() : 0;
}

CDBObjDef* CVantrelFolder::GetDBObjDef() {
    // Made on first use, and again after ReadPrimaryKeys has dropped it. The result can still be
    // null, so callers have to test it.
    if (m_dbObjDef == nullptr)
        m_dbObjDef = NewCDBObjDef(m_viewName, this);
    return m_dbObjDef.get();
}

HRESULT CVantrelFolder::get_Name(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    return m_name.CopyTo(pVal);
}

HRESULT CVantrelFolder::CreateSelection(IVantrelSelection** ppSelection) {
    if (ppSelection == nullptr)
        return E_POINTER;
    *ppSelection = nullptr;
    CComPtr<CVantrelSelection> selection;
    // Attach takes over the reference that Create hands out without adding another. The
    // QueryInterface below gives the caller a reference of its own, and the local one ends with
    // the method.
    selection.Attach(CVantrelSelection::Create());
    if (selection == nullptr)
        return E_OUTOFMEMORY;
    selection->SetFolder(this);
    return selection->QueryInterface(IID_IVantrelSelection, reinterpret_cast<void**>(ppSelection));
}

HRESULT CVantrelFolder::CreateBuffer(IRecordBuffer** ppBuffer) {
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    // The first buffer pays for a connection and an empty query; later ones are copies of the
    // template without a database access.
    if (m_templateRecord == nullptr) {
        CVantrelConnection connection(m_session, m_connectionHandle, kFolderCommandTimeout);
        if (!connection.Reconnect())
            return E_FAIL; // the failed connect is in the error log
        _RecordsetPtr recordset;
        OpenRecordset(connection, recordset);
    }
    // The template is tested and not the result of OpenRecordset, because an error while closing
    // the recordset gives E_FAIL although the template is complete.
    if (m_templateRecord == nullptr)
        return E_FAIL;
    return m_templateRecord->Duplicate(ppBuffer);
}

bool CVantrelFolder::IsStagingFolder() const {
    std::string staging;
    // Only the yes or no matters here; the name of the representative folder is dropped.
    return GetStagingEtypeFolder(m_name.ToAnsi().c_str(), staging);
}

HRESULT CVantrelFolder::get_EntityType(BSTR* pVal) {
    if (pVal == nullptr)
        return E_INVALIDARG;
    // The export and import staging folders are typed as the folder that stands for them all.
    std::string staging;
    // The name comparison ends the recursion: the representative folder finds its own name and
    // answers with its own entity type. Without it that folder would ask itself again and again.
    if (m_session != nullptr && GetStagingEtypeFolder(m_name.ToAnsi().c_str(), staging) &&
        strcasecmp(staging.c_str(), m_name.ToAnsi().c_str()) != 0) {
        CComPtr<IVantrelUser> user;
        CComPtr<IVantrelFolder> stagingFolder;
        // If the user or the representative folder cannot be had, the folder falls back to the
        // entity type read from its own definition.
        if (SUCCEEDED(get_User(&user)) && SUCCEEDED(GetFolderA(user, staging, &stagingFolder)) &&
            stagingFolder != nullptr)
            return stagingFolder->get_EntityType(pVal);
    }
    return m_entityType.CopyTo(pVal);
}

HRESULT CVantrelFolder::get_Class(LONG* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = m_classHandle;
    return S_OK;
}

HRESULT CVantrelFolder::get_User(IVantrelUser** pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = nullptr;
    if (m_session == nullptr)
        return E_FAIL;
    // The caller receives a counted reference and has to release it. Without a session the output
    // has been set to null above.
    return m_session->QueryInterface(IID_IVantrelUser, reinterpret_cast<void**>(pVal));
}
