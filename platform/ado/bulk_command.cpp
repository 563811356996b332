#include "platform/ado/bulk_command.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/bulk_value.h"
#include "platform/ado/column_type.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/connection_pool.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_run.h"

#include <exception>
#include <sqlite3.h>
#include <strings.h>

namespace {

constexpr const char* kSource = "OLE DB command";

// The type OLE DB reports for a column of the ADO type: the variable-length and long forms of
// texts and bytes share one code there.
DBTYPE OleDbTypeOf(DataTypeEnum type) {
    switch (type) {
    case adChar:
    case adVarChar:
    case adLongVarChar:
        return DBTYPE_STR;
    case adWChar:
    case adVarWChar:
    case adLongVarWChar:
        return DBTYPE_WSTR;
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return DBTYPE_BYTES;
    default:
        return static_cast<DBTYPE>(type);
    }
}

bool IsBindable(DBTYPE type) {
    return type == DBTYPE_R8 || type == DBTYPE_STR || type == DBTYPE_DBTIMESTAMP ||
           type == DBTYPE_UI8;
}

} // namespace

struct CBulkCommand::State {
    // The run ends before the connection goes back to the pool.
    std::shared_ptr<platform::dbserver::ServerConnection> connection;
    std::unique_ptr<platform::dbserver::StatementRun> run;
    std::string provider;
    std::vector<DBCOLUMNINFO> columns;
    std::vector<DBCOLUMNINFO> bindings;          // empty until CreateAccessor
    size_t rows = 0;                             // rows per block
    std::vector<platform::ado::BulkValue> block; // rows * columns values, row by row
    size_t fetched = 0;                          // rows of the block
    size_t current = 0;                          // the current row of the block; fetched: none
    ULONGLONG fetchedInAll = 0;                  // rows fetched since the open
    // A failed read: answered once the rows fetched before it are used up, and at every later
    // move.
    std::exception_ptr failure;

    HRESULT Fail() const {
        return platform::ado::ResultOfCurrentException(
            platform::ado::ErrorContext{kSource, provider.c_str(), nullptr});
    }

    // Fills the block from the rows the run has not handed out yet.
    void Fetch() {
        const size_t count = bindings.size();
        try {
            while (fetched < rows && run && run->has_row()) {
                sqlite3_stmt* stmt = run->statement();
                platform::ado::BulkValue* values = &block[fetched * count];
                for (size_t i = 0; i < count; ++i)
                    platform::ado::ReadBulkValue(stmt, static_cast<int>(i), bindings[i].wType,
                                                 bindings[i].ulColumnSize, values[i]);
                ++fetched;
                ++fetchedInAll;
                run->Next();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The rows are read: the statement lets its snapshot go, the connection stays.
        if (failure || (run && !run->has_row()))
            run.reset();
    }

    const platform::ado::BulkValue* Value(DBORDINAL ordinal, DBTYPE type) const {
        if (current >= fetched || ordinal < 1 || ordinal > bindings.size())
            return nullptr;
        if (type != DBTYPE_EMPTY && bindings[ordinal - 1].wType != type)
            return nullptr;
        return &block[current * bindings.size() + (ordinal - 1)];
    }
    const platform::ado::BulkValue* Readable(DBORDINAL ordinal, DBTYPE type) const {
        const platform::ado::BulkValue* value = Value(ordinal, type);
        return value && (value->status == DBSTATUS_S_OK || value->status == DBSTATUS_S_TRUNCATED)
                   ? value
                   : nullptr;
    }
};

CBulkCommand::CBulkCommand() = default;

CBulkCommand::~CBulkCommand() {
    Close();
}

void CBulkCommand::SetRows(DBROWCOUNT rows) {
    m_rows = rows < 1 ? 1 : rows;
}

HRESULT CBulkCommand::Open(const CSession& session, const char* command) {
    Close();
    auto state = std::make_unique<State>();
    state->provider = session.m_provider;
    try {
        if (!session.m_request)
            throw platform::dbserver::ServerError(platform::dbserver::ErrorKind::NoDatabase,
                                                  "The session is not open.", 50000);
        // A connection of the command's own: its read snapshot is nobody else's to end.
        state->connection = platform::dbserver::OpenServerConnection(*session.m_request);
        state->run = std::make_unique<platform::dbserver::StatementRun>(
            *state->connection, platform::com::AnsiToUtf8(command ? command : ""),
            std::vector<platform::dbserver::SqlValue>());
        if (state->run->returns_rows()) {
            sqlite3_stmt* stmt = state->run->statement();
            const int count = sqlite3_column_count(stmt);
            for (int i = 0; i < count; ++i) {
                const char* declared = sqlite3_column_decltype(stmt, i);
                const platform::ado::ColumnType type =
                    declared
                        ? platform::ado::ColumnTypeOfDeclaration(declared)
                        : platform::ado::ColumnTypeOfValue(
                              state->run->has_row() ? sqlite3_column_type(stmt, i) : SQLITE_NULL);
                const char* name = sqlite3_column_name(stmt, i);
                DBCOLUMNINFO column;
                column.name = platform::com::Utf8ToAnsi(name ? name : "");
                column.iOrdinal = static_cast<DBORDINAL>(i + 1);
                column.ulColumnSize = static_cast<DBLENGTH>(type.defined_size);
                column.wType = OleDbTypeOf(type.type);
                column.bPrecision = type.precision;
                column.bScale = type.scale;
                state->columns.push_back(std::move(column));
            }
        } else {
            state->run.reset();
        }
        state->rows = static_cast<size_t>(m_rows);
        m_state = std::move(state);
        return S_OK;
    } catch (...) {
        const HRESULT hr = state->Fail();
        state->run.reset();
        return hr;
    }
}

bool CBulkCommand::IsOpen() const {
    return m_state != nullptr;
}

HRESULT CBulkCommand::GetColumnInfo(std::vector<DBCOLUMNINFO>& columns) const {
    if (!m_state)
        return E_UNEXPECTED;
    columns = m_state->columns;
    return S_OK;
}

bool CBulkCommand::GetOrdinal(const char* name, DBORDINAL* ordinal) const {
    if (!m_state || !name || !ordinal)
        return false;
    for (const DBCOLUMNINFO& column : m_state->columns) {
        if (strcasecmp(column.name.c_str(), name) == 0) {
            *ordinal = column.iOrdinal;
            return true;
        }
    }
    return false;
}

HRESULT CBulkCommand::CreateAccessor(const std::vector<DBCOLUMNINFO>& bindings) {
    if (!m_state)
        return E_UNEXPECTED;
    if (bindings.size() != m_state->columns.size())
        return DB_E_BADBINDINFO;
    for (const DBCOLUMNINFO& binding : bindings) {
        if (!IsBindable(binding.wType))
            return DB_E_BADBINDINFO;
    }
    m_state->bindings = bindings;
    for (DBCOLUMNINFO& binding : m_state->bindings) {
        if (binding.wType == DBTYPE_STR &&
            (binding.ulColumnSize == 0 || binding.ulColumnSize > kMaxTextBytes))
            binding.ulColumnSize = kMaxTextBytes;
    }
    m_state->block.assign(m_state->rows * bindings.size(), platform::ado::BulkValue());
    m_state->fetched = m_state->current = 0;
    return S_OK;
}

HRESULT CBulkCommand::MoveNext() {
    if (!m_state || (m_state->bindings.empty() && !m_state->columns.empty()))
        return E_UNEXPECTED;
    State& state = *m_state;
    if (state.current + 1 < state.fetched) {
        ++state.current;
        return S_OK;
    }
    state.fetched = state.current = 0;
    if (!state.failure) {
        state.Fetch();
        if (state.fetched > 0)
            return S_OK;
    }
    if (!state.failure)
        return DB_S_ENDOFROWSET;
    try {
        std::rethrow_exception(state.failure);
    } catch (...) {
        return state.Fail();
    }
}

DBORDINAL CBulkCommand::GetColumnCount() const {
    return m_state ? static_cast<DBORDINAL>(m_state->columns.size()) : 0;
}

bool CBulkCommand::GetStatus(DBORDINAL ordinal, DBSTATUS* status) const {
    const platform::ado::BulkValue* value =
        m_state ? m_state->Value(ordinal, DBTYPE_EMPTY) : nullptr;
    if (!value || !status)
        return false;
    *status = value->status;
    return true;
}

DBTYPE CBulkCommand::GetColumnType(DBORDINAL ordinal) const {
    if (!m_state || ordinal < 1 || ordinal > m_state->bindings.size())
        return DBTYPE_EMPTY;
    return m_state->bindings[ordinal - 1].wType;
}

BYTE CBulkCommand::GetColumnScale(DBORDINAL ordinal) const {
    if (!m_state || ordinal < 1 || ordinal > m_state->bindings.size())
        return 255;
    return m_state->bindings[ordinal - 1].bScale;
}

double CBulkCommand::GetDouble(DBORDINAL ordinal) const {
    const platform::ado::BulkValue* value =
        m_state ? m_state->Readable(ordinal, DBTYPE_R8) : nullptr;
    return value ? value->number : 0;
}

const char* CBulkCommand::GetText(DBORDINAL ordinal) const {
    const platform::ado::BulkValue* value =
        m_state ? m_state->Readable(ordinal, DBTYPE_STR) : nullptr;
    return value ? value->text.c_str() : "";
}

DBTIMESTAMP CBulkCommand::GetTimestamp(DBORDINAL ordinal) const {
    const platform::ado::BulkValue* value =
        m_state ? m_state->Readable(ordinal, DBTYPE_DBTIMESTAMP) : nullptr;
    return value ? value->timestamp : DBTIMESTAMP{};
}

ULONGLONG CBulkCommand::GetUI8(DBORDINAL ordinal) const {
    const platform::ado::BulkValue* value =
        m_state ? m_state->Readable(ordinal, DBTYPE_UI8) : nullptr;
    return value ? value->unsigned8 : 0;
}

HRESULT CBulkCommand::CountRows(const char* countText, ULONGLONG* rows) {
    if (!m_state)
        return E_UNEXPECTED;
    if (!rows)
        return E_POINTER;
    State& state = *m_state;
    if (!state.run || !state.run->has_row()) {
        *rows = state.fetchedInAll;
        return S_OK;
    }
    try {
        // The query's statement stands on a row, so its read transaction is open: a statement
        // run now on the same connection reads the same snapshot.
        const platform::dbserver::StatementRun count(
            *state.connection, platform::com::AnsiToUtf8(countText ? countText : ""),
            std::vector<platform::dbserver::SqlValue>());
        *rows = count.has_row() ? static_cast<ULONGLONG>(sqlite3_column_int64(count.statement(), 0))
                                : 0;
        return S_OK;
    } catch (...) {
        return state.Fail();
    }
}

void CBulkCommand::Close() {
    m_state.reset();
}
