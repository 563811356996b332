#pragma once
// CExportFileRows: the event-log rows of the document files an export copies into its package
// (VTL_EXPORT_FILE), kept while the export writes the package on this thread and written with
// its end in one unit, or dropped with a failed export, so that no row names a package that does
// not exist. Outside an export a row is written at once. One thread; collections on a thread nest
// (an export inside another keeps its own rows).

#include "platform/com/com_ptr.h"

#include <string>
#include <vector>

struct ISession;
struct IRecordBuffer;

class CExportFileRows {
public:
    // Opens the collection of this thread's export-file rows until the object goes.
    explicit CExportFileRows(ISession& session);
    ~CExportFileRows(); // drops the rows not written
    CExportFileRows(const CExportFileRows&) = delete;
    CExportFileRows& operator=(const CExportFileRows&) = delete;

    // The row of the record's files copied to the destination: kept (a copy of the record) while
    // a collection is open on this thread, else written at once. What WriteLog answers (0
    // written or kept; below -1 a row the database refused, in the error log).
    static int Write(ISession& session, IRecordBuffer* record, const char* destination);

    // Writes the kept rows as one unit of the session's default connection: true when every row
    // was written or none was kept; false, with none of them written and the reason in the error
    // log (code 7205), when the database refused one or the unit could not begin or commit.
    [[nodiscard]] bool WriteAll();

private:
    struct Row {
        CComPtr<IRecordBuffer> record;
        std::string destination;
    };

    ISession& m_session;
    std::vector<Row> m_rows;
    CExportFileRows* m_outer; // the collection this one is nested in, or null
};
