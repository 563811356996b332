#include "database/operation_unit.h"

#include "base/error_log.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/com/com_error.h"
#include "platform/com/error_info.h"

#include <algorithm>
#include <vector>

namespace {

// The connections of the units open on this thread, one per connection entry: the outermost
// unit of an entry puts its connection up and takes it down when it ends.
struct HeldUnit {
    const CConnectionBase* entry;
    _Connection* connection;
};

thread_local std::vector<HeldUnit> t_held;

std::vector<HeldUnit>::iterator FindHeld(const CConnectionBase* entry) {
    return std::find_if(t_held.begin(), t_held.end(),
                        [entry](const HeldUnit& held) { return held.entry == entry; });
}

} // namespace

COperationUnit::COperationUnit(ISession* session, int handleId, int logCode)
    : m_session(session), m_logCode(logCode),
      m_handle(std::make_unique<CVantrelConnection>(session, handleId)) {
    if (m_handle->GetEntry() == nullptr)
        return;
    // An inner unit's handle borrows the outer unit's connection: its transaction is a savepoint.
    _ConnectionPtr& connection = m_handle->GetADOConnection();
    if (connection == nullptr || !m_handle->IsConnected())
        return;
    try {
        connection->BeginTrans();
        m_open = true;
    } catch (...) {
        ReportFailure("begin");
        return;
    }
    if (FindHeld(m_handle->GetEntry()) == t_held.end()) {
        t_held.push_back(HeldUnit{m_handle->GetEntry(), connection.p});
        m_holds = true;
    }
}

COperationUnit::~COperationUnit() {
    Rollback();
    if (m_holds) {
        const auto held = FindHeld(m_handle->GetEntry());
        if (held != t_held.end())
            t_held.erase(held);
    }
}

_Connection* COperationUnit::HeldConnection(const CConnectionBase* entry) {
    const auto held = FindHeld(entry);
    return held != t_held.end() ? held->connection : nullptr;
}

bool COperationUnit::Commit() {
    if (!m_open)
        return false;
    m_open = false;
    try {
        m_handle->GetADOConnection()->CommitTrans();
        return true;
    } catch (...) {
        ReportFailure("commit");
    }
    // A commit that failed may have ended the transaction itself; what is left of it goes.
    try {
        m_handle->GetADOConnection()->RollbackTrans();
    } catch (...) {
        // Nothing was left to undo.
    }
    return false;
}

void COperationUnit::Rollback() {
    if (!m_open)
        return;
    m_open = false;
    try {
        m_handle->GetADOConnection()->RollbackTrans();
    } catch (...) {
        // The transaction has ended already (a failure the server undid it for).
    }
}

void COperationUnit::ReportFailure(const char* step) {
    try {
        throw;
    } catch (const _com_error& error) {
        if (m_session != nullptr)
            m_session->ReportComError(error, m_logCode);
        else
            errplog(m_logCode, "The transaction cannot %s: %s", step,
                    error.Description().ToAnsi().c_str());
        // The server's reason stays the thread's current error, for the caller to tell.
        const CComBSTR description = error.Description();
        if (description.Length() > 0)
            SetErrorInfo(0, platform::com::ErrorInfoOf(
                                std::u16string(description.m_str, description.Length())));
    } catch (...) {
        errplog(m_logCode, "The transaction cannot %s", step);
    }
}
