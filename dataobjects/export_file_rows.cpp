// The export-file log rows of an export, kept until its end.
#include "dataobjects/export_file_rows.h"

#include "base/error_log.h"
#include "database/operation_unit.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

namespace {

constexpr int kLogCode = 7205;
// What the event log answers for a row it did not write on purpose (the event or the logging
// off): anything below is a row the database refused.
constexpr int kLogNotWritten = -1;

thread_local CExportFileRows* t_open = nullptr;

int WriteRow(ISession& session, IRecordBuffer* record, const char* destination) {
    VTL_DB_WD context;
    context.setCU(&session);
    context.setIRecordBuffer(record);
    return session.WriteLog(&context, LogEvent::kExportFile, destination);
}

} // namespace

CExportFileRows::CExportFileRows(ISession& session) : m_session(session), m_outer(t_open) {
    t_open = this;
}

CExportFileRows::~CExportFileRows() {
    t_open = m_outer;
}

int CExportFileRows::Write(ISession& session, IRecordBuffer* record, const char* destination) {
    CExportFileRows* open = t_open;
    if (open == nullptr || &open->m_session != &session)
        return WriteRow(session, record, destination);
    if (!session.IsLogEventEnabled(LogEvent::kExportFile))
        return 1;
    // The record goes on to the next element: the row keeps the values it has now.
    CComPtr<IRecordBuffer> copy;
    if (record == nullptr || FAILED(record->Duplicate(&copy)) || copy == nullptr) {
        errplog(kLogCode,
                "The export-file log row of %s cannot be kept: the record cannot be "
                "copied",
                destination != nullptr ? destination : "");
        return -3;
    }
    open->m_rows.push_back(Row{copy, destination != nullptr ? destination : ""});
    return 0;
}

bool CExportFileRows::WriteAll() {
    if (m_rows.empty())
        return true;
    COperationUnit unit(&m_session, 0, kLogCode);
    if (!unit.IsOpen())
        return false;
    for (const Row& row : m_rows)
        if (WriteRow(m_session, row.record, row.destination.c_str()) < kLogNotWritten) {
            errplog(kLogCode,
                    "The export-file log rows of the export are not written: the row of "
                    "%s was refused",
                    row.destination.c_str());
            return false;
        }
    if (!unit.Commit())
        return false;
    m_rows.clear();
    return true;
}
