#pragma once
// What a Recordset and its Fields share: the run of the statement whose rows they read, the
// columns' descriptions, the position and the bound row. NewRecordset makes the Recordset of a
// run for the Execute methods. Used by one thread at a time.

#include "platform/ado/column_type.h"
#include "platform/ado/record_binding.h"
#include "platform/ado/value_conversion.h"
#include "platform/com/com_bstr.h"

#include <memory>
#include <string>
#include <vector>

struct _Recordset;
struct Fields;

namespace platform::dbserver {
class ServerConnection;
class StatementRun;
} // namespace platform::dbserver

namespace platform::ado {

class ConnectionObject;

struct ColumnInfo {
    CComBSTR name;
    ColumnType type;
    bool declared = false; // the column has a declared type
    ColumnReader reader = nullptr;
};

// The columns of a statement's rows: described once for a prepared statement whose columns all
// have declared types, and shared by the recordsets of its runs.
struct ColumnSet {
    std::vector<ColumnInfo> columns;
    std::vector<std::u16string> upper_names; // the names in capitals, for look-ups by name
};

class RecordsetState {
public:
    RecordsetState(std::unique_ptr<platform::dbserver::StatementRun> run);
    ~RecordsetState();

    bool open() const { return m_run != nullptr; }
    // True at the end of the rows and once closed.
    bool at_end() const { return m_at_end; }
    // The statement whose current row the fields read; null once closed.
    sqlite3_stmt* statement() const { return m_statement; }
    bool at_beginning() const { return m_at_beginning; }
    const std::vector<ColumnInfo>& columns() const { return m_columns->columns; }
    const std::vector<std::u16string>& upper_names() const { return m_columns->upper_names; }

    void MoveNext();
    void MoveFirst();
    // Binds the row object and fills it (AdoError adErrInvalidArgument for a bad entry).
    void Bind(CADORecordBinding* row);
    // Ends the run; the columns stay described.
    void Close();

private:
    void FillBoundRow();

    std::unique_ptr<platform::dbserver::StatementRun> m_run;
    sqlite3_stmt* m_statement = nullptr; // the run's last statement, kept for the field reads
    std::shared_ptr<const ColumnSet> m_columns;
    bool m_at_end = true;
    bool m_at_beginning = true;
    std::vector<ADO_BINDING_ENTRY> m_binding;
};

// A new Recordset (one reference for the caller) reading the rows of the run, closed when its
// statement returns none; it reports its failures to the connection.
_Recordset* NewRecordset(ConnectionObject& connection,
                         std::unique_ptr<platform::dbserver::StatementRun> run);

// The Fields of the state's columns (one reference for the caller).
Fields* NewFields(const std::shared_ptr<RecordsetState>& state);

} // namespace platform::ado
