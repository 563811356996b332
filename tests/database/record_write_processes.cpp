#include "record_write_processes.h"

#include "database/connection_base.h"
#include "dataobjects/vantrel_folder.h"
#include "support/data_sync_tasks.h"

#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace dbtest {

namespace {

constexpr int kWaitMilliseconds = 60000;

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
        *key = SUCCEEDED(value.ChangeType(VT_I4)) ? std::to_string(value.lVal) : "";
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
    for (int run = 0; run < 100 && entry->GetLastJournalID() < lastId; ++run)
        m_handle.SyncAllConnections();
    std::vector<std::string> received;
    for (const std::string& task : testsupport::DataSyncTasks(m_session)) {
        // "N <folder> <table> <action> <key>"
        if (task.rfind("N ", 0) == 0)
            received.push_back(task.substr(task.find(' ', 2) + 1));
    }
    return received;
}

ChildProcess::ChildProcess(const std::function<int(ChildProcess&)>& body) {
    if (pipe(m_to_child) != 0 || pipe(m_to_parent) != 0)
        throw std::runtime_error("pipe");
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0) {
        m_child = true;
        close(m_to_child[1]);
        close(m_to_parent[0]);
        int code = 100;
        try {
            code = body(*this);
        } catch (...) {
        }
        _exit(code);
    }
    close(m_to_child[0]);
    close(m_to_parent[1]);
}

ChildProcess::~ChildProcess() {
    if (!m_child && m_pid > 0)
        Kill();
    close(m_to_child[1]);
    close(m_to_parent[0]);
}

void ChildProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    const int fd = m_child ? m_to_parent[1] : m_to_child[1];
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

std::string ChildProcess::Receive() {
    const int fd = m_child ? m_to_child[0] : m_to_parent[0];
    std::string line;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, kWaitMilliseconds) == 1 && read(fd, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    return "";
}

int ChildProcess::Wait() {
    for (int waited = 0; m_pid > 0 && waited < kWaitMilliseconds; waited += 5) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(5000);
    }
    Kill();
    return -1;
}

void ChildProcess::Kill() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace dbtest
