#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "database/db_obj_def.h"
#include "database/db_obj_def_view.h"
#include "database/db_trace.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"
#include "dataobjects/comma_list.h"
#include "platform/ado/ado_error.h"
#include "platform/com/code_page.h"
#include "platform/com/object_handles.h"
#include "script/ansi_case.h"
#include "session/vantrel_user.h"

#include <new>

namespace {

// The kind under which folders register their class handles.
constexpr const char* kFolderKind = "CVantrelFolder";
// The command timeout of the folder's own short-lived connections.
constexpr int kFolderCommandTimeout = 30;
// Database trace bits: the folder's reads, and the timers of its creation.
constexpr int kTraceReads = 0x4;
constexpr int kTraceTimers = 0x8000;

} // namespace

CVantrelFolder::CVantrelFolder()
    : m_classHandle(platform::com::RegisterObjectHandle(this, kFolderKind)) {}

CVantrelFolder::~CVantrelFolder() {
    m_templateRecord.Release();
    m_dbObjDef.reset();
    platform::com::RevokeObjectHandle(m_classHandle);
}

CVantrelFolder* CVantrelFolder::CreateFolder(const char16_t* name, CVANTRELUser* session) {
    std::string upper = platform::com::WideToAnsi(name ? name : u"");
    script::ansi_upper(upper);
    const CDBTraceTimer timer("CVantrelFolder::GetFolder()", upper.c_str(), kTraceTimers,
                              session ? session->GetDBTraceFlags() : 0);
    CVantrelFolder* folder = new (std::nothrow) CVantrelFolder();
    if (folder == nullptr)
        return nullptr;
    folder->AddRef();
    folder->SetUser(session);
    folder->ReadDefinition(CComBSTR(std::string_view(upper)));
    if (folder->m_connectionHandle == -1 && !folder->m_handleObtained)
        folder->ObtainConnectionHandle();
    if (!folder->CheckConnection())
        return folder;
    if (!folder->ReadPrimaryKeys())
        errplog(2141, "Folder %s could not be created", upper.c_str());
    return folder;
}

CVantrelFolder* CVantrelFolder::FromInterface(IVantrelFolder* folder) {
    LONG handle = 0;
    if (folder == nullptr || FAILED(folder->get_Class(&handle)))
        return nullptr;
    return static_cast<CVantrelFolder*>(platform::com::ResolveObjectHandle(handle, kFolderKind));
}

void CVantrelFolder::ObtainConnectionHandle() {
    const std::string view = m_viewName.ToAnsi();
    CVantrelConnection connection(m_session, view.c_str(), kFolderCommandTimeout);
    connection.Reconnect();
    {
        const CDBTraceTimer timer("GetOrCreateConnectionHandle:", view.c_str(), kTraceTimers,
                                  GetTraceFlags());
        m_connectionHandle = connection.GetHandleId();
        m_handleObtained = true;
    }
    if (!connection.IsConnected())
        connection.ReportConnectError(true);
    connection.Close();
}

bool CVantrelFolder::ReadDefinition(const CComBSTR& name) {
    m_viewName.Empty();
    m_keyList.Empty();
    m_name = name;
    // Without a folder configuration the view is the table or view of the folder's name.
    m_viewName = name;
    return true;
}

bool CVantrelFolder::ReadPrimaryKeys() {
    m_dbObjDef = NewCDBObjDef(m_viewName, this);
    {
        CVantrelConnection connection(m_session, m_connectionHandle, kFolderCommandTimeout);
        const std::string view = m_viewName.ToAnsi();
        const CRemoteDBUtils parts(view.c_str(), connection.GetDatabaseName().c_str(),
                                   connection.GetServerName().c_str());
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
    if (FAILED(m_dbObjDef->GetDBKeyFieldNames(m_keyList))) {
        errplog(2142,
                "Error retrieving KeyFields for Folder %s, Table/View %s\nCheck primary keys !",
                m_name.ToAnsi().c_str(), m_viewName.ToAnsi().c_str());
        m_dbObjDef.reset();
        return false;
    }
    if (GetTraceFlags() & kTraceReads)
        DBTrace("Read primary keys " + m_keyList.ToAnsi() + " of " + m_viewName.ToAnsi() + " in " +
                m_name.ToAnsi());
    try {
        m_fieldInfo.Init(*this);
    } catch (...) {
        errplog(2300, "OpenRecordset failed for folder: %s , DBView: %s", m_name.ToAnsi().c_str(),
                m_viewName.ToAnsi().c_str());
    }
    m_ready = true;
    return true;
}

HRESULT CVantrelFolder::OpenRecordset(CVantrelConnection& connection, _RecordsetPtr& recordset) {
    bool opening = true;
    try {
        if (recordset != nullptr && recordset->GetState() == adStateOpen)
            recordset->Close();
        recordset.Release();
        platform::ado::Check(recordset.CreateInstance("ADODB.Recordset"));
        const std::string text = " SELECT * FROM " + m_viewName.ToAnsi() + " WHERE 1=0";
        if (GetTraceFlags() & kTraceReads)
            DBTrace("OpenRecordset: Folder " + m_name.ToAnsi() + " ; " + text);
        IDispatch* active = connection.GetADOConnection();
        platform::ado::Check(recordset->Open(CComVariant(std::string_view(text)),
                                             CComVariant(active), adOpenForwardOnly, adLockReadOnly,
                                             adCmdText));
        m_keyFieldNames.clear();
        for (const std::string& key : splitcommalist(m_keyList.ToAnsi().c_str()))
            m_keyFieldNames.push_back(platform::com::AnsiToWide(key));
        m_keyNumbersCached = false;
        m_templateRecord.Release();
        CRecordBuffer* record = nullptr;
        platform::ado::Check(CRecordBuffer::CreateInstance(&record));
        const CComPtr<CRecordBuffer> created(record);
        if (!created->SetFolderAndInit(this, recordset, false))
            _com_issue_error(E_FAIL);
        created->ReleaseFolderReference();
        m_templateRecord = created.p;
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
    return static_cast<int>(list.size());
}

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

int CVantrelFolder::GetTraceFlags() const {
    return m_session ? m_session->GetDBTraceFlags() : 0;
}

CDBObjDef* CVantrelFolder::GetDBObjDef() {
    if (m_dbObjDef == nullptr)
        m_dbObjDef = NewCDBObjDef(m_viewName, this);
    return m_dbObjDef.get();
}

HRESULT CVantrelFolder::get_Name(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    return m_name.CopyTo(pVal);
}

HRESULT CVantrelFolder::Substitute(BSTR, BSTR*) {
    return E_NOTIMPL;
}

HRESULT CVantrelFolder::CreateBuffer(IRecordBuffer** ppBuffer) {
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    if (m_templateRecord == nullptr) {
        CVantrelConnection connection(m_session, m_connectionHandle, kFolderCommandTimeout);
        connection.Reconnect();
        _RecordsetPtr recordset;
        OpenRecordset(connection, recordset);
    }
    if (m_templateRecord == nullptr)
        return E_FAIL;
    return m_templateRecord->Duplicate(ppBuffer);
}

HRESULT CVantrelFolder::get_EntityType(BSTR* pVal) {
    if (pVal == nullptr)
        return E_INVALIDARG;
    return m_entityType.CopyTo(pVal);
}

HRESULT CVantrelFolder::GetRecordAtRecId(LONG, IRecordBuffer** ppBuffer) {
    if (ppBuffer != nullptr)
        *ppBuffer = nullptr;
    return E_NOTIMPL;
}

HRESULT CVantrelFolder::InvalidateCacheAtRecId(IViewBase*, LONG) {
    return E_NOTIMPL;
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
    return m_session->QueryInterface(IID_IVantrelUser, reinterpret_cast<void**>(pVal));
}
