#include "record_write_processes.h"

#include "database/connection_base.h"
#include "dataobjects/vantrel_folder.h"
#include "support/data_sync_tasks.h"

namespace dbtest {

namespace {

CComBSTR Text(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

} // namespace

RecordWriter::RecordWriter(CVANTRELUser& session)
    : m_session(session), m_rights(session.GetKernelRightsCounter()),
      m_handle(&session, "QELDefaultConnection") {
    CConnectionBase* entry = session.GetDatabaseAccessItem().GetConnectionById(0);
    if (entry == nullptr || !m_handle.Reconnect())
        return;
    entry->CheckSystemObjects(&session, m_handle.GetADOConnection());
    m_ready = entry->GetDMLObjectsFlag() == 1 && m_handle.DBDataSyncGetLastID() == S_OK;
}

HRESULT RecordWriter::Insert(const char* folder, const Fields& fields, std::string* key) {
    CVantrelFolder* made = m_session.GetFolderByName(folder);
    CComPtr<IRecordBuffer> buffer;
    if (made == nullptr || made->CreateBuffer(&buffer) != S_OK)
        return E_UNEXPECTED;
    for (const auto& [name, value] : fields) {
        if (buffer->SetValue(CComVariant(name), value) != S_OK)
            return E_INVALIDARG;
    }
    const HRESULT result = buffer->Insert();
    if (result == S_OK && key) {
        CComVariant value;
        buffer->GetValue(CComVariant(u"QELKEY"), &value);
        *key = SUCCEEDED(value.ChangeType(VT_I8)) ? std::to_string(value.llVal) : "";
    }
    return result;
}

CComPtr<CRecordBuffer> RecordWriter::Read(const char* folder, const std::string& key) {
    CVantrelFolder* made = m_session.GetFolderByName(folder);
    CRecordBuffer* record = nullptr;
    if (made == nullptr || CRecordBuffer::CreateInstance(&record) != S_OK)
        return nullptr;
    CComPtr<CRecordBuffer> held(record);
    _RecordsetPtr rows = m_handle.GetADOConnection()->Execute(
        Text(std::string("SELECT * FROM ") + folder + " WHERE QELKEY=" + key), nullptr, adCmdText);
    if (rows->GetEOF() || !held->SetFolderAndInit(made, rows, true))
        return nullptr;
    held->SetStored();
    return held;
}

HRESULT RecordWriter::Update(CRecordBuffer* record, const Fields& fields) {
    for (const auto& [name, value] : fields) {
        if (record->SetValue(CComVariant(name), value) != S_OK)
            return E_INVALIDARG;
    }
    return record->Update();
}

long RecordWriter::Number(CRecordBuffer* record, const char16_t* field) {
    CComVariant value;
    if (record->GetValue(CComVariant(field), &value) != S_OK || FAILED(value.ChangeType(VT_I4)))
        return -1;
    return value.lVal;
}

bool RecordWriter::Watch(const char* folder, const std::string& key) {
    CVantrelFolder* made = m_session.GetFolderByName(folder);
    return made != nullptr && testsupport::CacheRecord(*made, CComVariant(std::stod(key))) != 0;
}

std::vector<std::string> RecordWriter::ReceiveAll() {
    CConnectionBase* entry = m_session.GetDatabaseAccessItem().GetConnectionById(0);
    _RecordsetPtr last = m_handle.GetADOConnection()->Execute(Text("SELECT MAX(ID) FROM DML_LOG"),
                                                              nullptr, adCmdText);
    CComVariant end = last->GetFields()->GetItem(CComVariant(0L))->GetValue();
    const long lastId = SUCCEEDED(end.ChangeType(VT_I4)) ? end.lVal : -1;
    // A run hands on rows for a limited time; the next one goes on after the last it handled.
    // A run that fails ends the receiving: what was handed on so far is answered.
    for (int run = 0; run < 100 && entry->GetLastJournalID() < lastId; ++run)
        if (FAILED(m_handle.SyncAllConnections()))
            break;
    std::vector<std::string> received;
    for (const std::string& task : testsupport::DataSyncTasks(m_session)) {
        // "N <folder> <table> <action> <key>"
        if (task.rfind("N ", 0) == 0)
            received.push_back(task.substr(task.find(' ', 2) + 1));
    }
    return received;
}

} // namespace dbtest
