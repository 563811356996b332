#include "platform/ado/recordset.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/ado_objects.h"
#include "platform/ado/connection_object.h"
#include "platform/ado/recordset_object.h"
#include "platform/ado/unicode_text.h"
#include "platform/com/com_object.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/statement_run.h"

#include <sqlite3.h>

namespace platform::ado {

namespace {

constexpr const char* kSource = "ADODB.Recordset";

const VARIANT& ReadThrough(const VARIANT& value) {
    return value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal ? *value.pvarVal : value;
}

bool IsMissing(const VARIANT& value) {
    return value.vt == VT_EMPTY || value.vt == VT_ERROR;
}

class RecordsetObject
    : public platform::com::ComObject<RecordsetObject, _Recordset, IADORecordBinding> {
public:
    RecordsetObject() = default;
    RecordsetObject(ConnectionObject& connection,
                    std::unique_ptr<platform::dbserver::StatementRun> run)
        : m_connection(&connection) {
        Start(std::move(run));
    }

    HRESULT get_State(LONG* state) override {
        if (!state)
            return E_POINTER;
        *state = m_state && m_state->open() ? adStateOpen : adStateClosed;
        return S_OK;
    }
    HRESULT get_EOF(VARIANT_BOOL* atEnd) override {
        return Position(atEnd, [](const RecordsetState& s) { return s.at_end(); });
    }
    HRESULT get_BOF(VARIANT_BOOL* atBeginning) override {
        return Position(atBeginning, [](const RecordsetState& s) { return s.at_beginning(); });
    }
    HRESULT get_Fields(Fields** fields) override {
        if (!fields)
            return E_POINTER;
        try {
            if (!m_fields)
                m_fields.Attach(
                    NewFields(m_state ? m_state : std::make_shared<RecordsetState>(nullptr)));
            return m_fields.CopyTo(fields);
        } catch (...) {
            return Fail();
        }
    }
    HRESULT putref_ActiveConnection(_Connection* connection) override {
        if (IsOpen())
            return ResultOfAdoError(adErrObjectOpen, kSource);
        m_connection = connection;
        return S_OK;
    }
    HRESULT raw_Open(VARIANT source, VARIANT activeConnection, LONG, LONG, LONG options) override {
        try {
            Open(ReadThrough(source), ReadThrough(activeConnection), options);
            return S_OK;
        } catch (...) {
            return Fail();
        }
    }
    HRESULT raw_Close() override {
        if (!IsOpen())
            return ResultOfAdoError(adErrObjectClosed, kSource);
        Close();
        return S_OK;
    }
    HRESULT raw_MoveNext() override {
        try {
            State().MoveNext();
            return S_OK;
        } catch (...) {
            return Fail();
        }
    }
    HRESULT raw_MoveFirst() override {
        try {
            State().MoveFirst();
            return S_OK;
        } catch (...) {
            return Fail();
        }
    }
    HRESULT BindToRecordset(CADORecordBinding* row) override {
        try {
            State().Bind(row);
            return S_OK;
        } catch (...) {
            return Fail();
        }
    }

private:
    ~RecordsetObject() override { Close(); }

    bool IsOpen() const { return m_state && m_state->open(); }

    RecordsetState& State() {
        if (!IsOpen())
            throw AdoError(adErrObjectClosed);
        return *m_state;
    }

    template <class Test> HRESULT Position(VARIANT_BOOL* out, Test test) {
        if (!out)
            return E_POINTER;
        if (!IsOpen())
            return ResultOfAdoError(adErrObjectClosed, kSource);
        *out = test(*m_state) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    HRESULT Fail() {
        if (m_connection)
            return ResultOfCurrentException(ConnectionObjectOf(m_connection).Context(kSource));
        return ResultOfCurrentException(ErrorContext{kSource, nullptr, nullptr});
    }

    void Start(std::unique_ptr<platform::dbserver::StatementRun> run) {
        m_fields.Release();
        if (!run->returns_rows())
            return; // a statement without rows leaves the recordset closed
        m_state = std::make_shared<RecordsetState>(std::move(run));
        ConnectionObjectOf(m_connection).Track(m_state);
    }

    void Open(const VARIANT& source, const VARIANT& connection, LONG options) {
        if (IsOpen())
            throw AdoError(adErrObjectOpen);
        if (source.vt != VT_BSTR)
            throw AdoError(adErrInvalidArgument);
        if (connection.vt == VT_BSTR) {
            // A connection of the recordset's own, closed with it.
            m_own_connection.Attach(NewConnection());
            ConnectionObjectOf(m_own_connection).Open(BstrToUtf8(connection.bstrVal), {}, {});
            m_connection = m_own_connection;
        } else if (connection.vt == VT_DISPATCH || connection.vt == VT_UNKNOWN) {
            CComPtr<_Connection> given;
            if (!connection.punkVal || FAILED(connection.punkVal->QueryInterface(
                                           IID__Connection, reinterpret_cast<void**>(&given))))
                throw AdoError(adErrInvalidConnection);
            m_connection = given;
        } else if (!IsMissing(connection)) {
            throw AdoError(adErrInvalidConnection);
        }
        ConnectionObject& active = ConnectionObjectOf(m_connection);
        const LONG type = CommandTypeOf(options);
        if (type == adCmdStoredProc)
            throw AdoError(adErrFeatureNotAvailable);
        const std::string text = BstrToUtf8(source.bstrVal);
        std::string storage;
        Start(std::make_unique<platform::dbserver::StatementRun>(
            active.Server(), StatementText(text, type, storage),
            std::vector<platform::dbserver::SqlValue>()));
    }

    void Close() {
        if (m_state)
            m_state->Close();
        if (m_own_connection) {
            ConnectionObjectOf(m_own_connection).Close();
            m_own_connection.Release();
            m_connection.Release();
        }
    }

    CComPtr<_Connection> m_connection;
    CComPtr<_Connection> m_own_connection;
    std::shared_ptr<RecordsetState> m_state;
    CComPtr<Fields> m_fields;
};

const std::shared_ptr<const ColumnSet>& NoColumns() {
    static const std::shared_ptr<const ColumnSet> none = std::make_shared<const ColumnSet>();
    return none;
}

} // namespace

RecordsetState::RecordsetState(std::unique_ptr<platform::dbserver::StatementRun> run)
    : m_run(std::move(run)), m_columns(NoColumns()) {
    if (!m_run)
        return;
    sqlite3_stmt* stmt = m_run->statement();
    m_statement = stmt;
    m_at_end = m_at_beginning = !m_run->has_row();
    if (std::shared_ptr<const void> kept = m_run->ReaderColumns()) {
        m_columns = std::static_pointer_cast<const ColumnSet>(kept);
        return;
    }
    // A column without a declared type is described by its first value, which each run reads
    // anew; the description of the others belongs to the prepared statement.
    auto described = std::make_shared<ColumnSet>();
    bool all_declared = true;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        ColumnInfo column;
        const char* name = sqlite3_column_name(stmt, i);
        const std::u16string wide = Utf8ToWide(name ? name : "");
        column.name = CComBSTR(static_cast<UINT>(wide.size()), wide.c_str());
        described->upper_names.push_back(UpperCase(wide));
        const char* declared = sqlite3_column_decltype(stmt, i);
        column.declared = declared != nullptr;
        all_declared = all_declared && column.declared;
        column.type = declared ? ColumnTypeOfDeclaration(declared)
                               : ColumnTypeOfValue(m_run->has_row() ? sqlite3_column_type(stmt, i)
                                                                    : SQLITE_NULL);
        column.reader = ColumnReaderOf(column.type.type, column.declared);
        described->columns.push_back(std::move(column));
    }
    m_columns = described;
    if (all_declared)
        m_run->KeepReaderColumns(m_columns);
}

RecordsetState::~RecordsetState() = default;

void RecordsetState::MoveNext() {
    if (m_at_end)
        throw AdoError(adErrNoCurrentRecord);
    m_run->Next();
    m_at_beginning = false;
    m_at_end = !m_run->has_row();
    if (!m_binding.empty())
        FillBoundRow();
}

void RecordsetState::MoveFirst() {
    m_run->Restart();
    m_at_end = m_at_beginning = !m_run->has_row();
    FillBoundRow();
}

void RecordsetState::Close() {
    m_at_end = true;
    m_statement = nullptr;
    m_run.reset();
}

_Recordset* NewRecordset(ConnectionObject& connection,
                         std::unique_ptr<platform::dbserver::StatementRun> run) {
    _Recordset* recordset = new RecordsetObject(connection, std::move(run));
    recordset->AddRef();
    return recordset;
}

_Recordset* NewClosedRecordset() {
    _Recordset* recordset = new RecordsetObject();
    recordset->AddRef();
    return recordset;
}

} // namespace platform::ado

LONG _Recordset::GetState() {
    LONG state = 0;
    platform::ado::Check(get_State(&state));
    return state;
}

VARIANT_BOOL _Recordset::GetEOF() {
    VARIANT_BOOL value = VARIANT_FALSE;
    platform::ado::Check(get_EOF(&value));
    return value;
}

VARIANT_BOOL _Recordset::GetBOF() {
    VARIANT_BOOL value = VARIANT_FALSE;
    platform::ado::Check(get_BOF(&value));
    return value;
}

FieldsPtr _Recordset::GetFields() {
    FieldsPtr fields;
    platform::ado::Check(get_Fields(&fields));
    return fields;
}

void _Recordset::PutRefActiveConnection(_Connection* connection) {
    platform::ado::Check(putref_ActiveConnection(connection));
}

HRESULT _Recordset::Open(const VARIANT& source, const VARIANT& activeConnection, LONG cursorType,
                         LONG lockType, LONG options) {
    platform::ado::Check(raw_Open(source, activeConnection, cursorType, lockType, options));
    return S_OK;
}

HRESULT _Recordset::Close() {
    platform::ado::Check(raw_Close());
    return S_OK;
}

HRESULT _Recordset::MoveNext() {
    platform::ado::Check(raw_MoveNext());
    return S_OK;
}

HRESULT _Recordset::MoveFirst() {
    platform::ado::Check(raw_MoveFirst());
    return S_OK;
}
