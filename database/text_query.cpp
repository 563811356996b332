/*
 * Builds pieces of SQL text, runs statements on an ADO connection and turns the results into
 * strings. RowTexts joins the steps: RunText executes, ValueText converts the values and
 * CloseIfOpen ends the recordset. Errors leave as exceptions of two kinds, a _com_error for a null
 * connection and a long from the conversion in Converted, so callers need handlers for both.
 */
#include "database/text_query.h"

#include "base/hresult_check.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"

namespace database {

std::string Doubled(const std::string& text, char c) {
    std::string doubled;
    doubled.reserve(text.size() + 4);
    for (const char ch : text) {
        doubled += ch;
        if (ch == c)
            doubled += c;
    }
    return doubled;
}

std::string QuoteLiteral(const std::string& text) {
    // The enclosing quotes are left to the caller: O'Neil comes back as O''Neil.
    return Doubled(text, '\'');
}

std::string QualifiedName(BSTR owner, const std::string& name) {
    if (SysStringLen(owner) == 0)
        return name;
    return platform::com::BstrToAnsi(owner) + "." + name;
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

int TraceMask(ISession* session) {
    return session ? session->GetDBTraceFlags() : 0;
}

_RecordsetPtr RunText(_Connection* connection, const std::string& statement) {
    if (connection == nullptr)
        _com_issue_error(E_POINTER);
    return connection->Execute(CComBSTR(std::string_view(statement)), nullptr, adCmdText);
}

bool IsEmpty(const _RecordsetPtr& records) {
    // EOF alone is also true after the last row has been passed; both together mean there are no
    // rows.
    return records->GetEOF() && records->GetBOF();
}

CComVariant FirstColumn(const _RecordsetPtr& records) {
    // Needs a current row, so test IsEmpty first.
    return records->GetFields()->GetItem(CComVariant(0L))->GetValue();
}

CComVariant Converted(const VARIANT& value, VARTYPE type) {
    CComVariant converted;
    HResultCheck hr;
    hr = converted.ChangeType(type, &value);
    return converted;
}

std::string ValueText(const VARIANT& value) {
    // NULL becomes an empty text, which callers cannot tell from a stored empty string.
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return std::string();
    if (value.vt == VT_BSTR)
        return platform::com::BstrToAnsi(value.bstrVal);
    return platform::com::BstrToAnsi(Converted(value, VT_BSTR).bstrVal);
}

std::vector<std::vector<std::string>> RowTexts(_Connection* connection,
                                               const std::string& statement) {
    _RecordsetPtr records = RunText(connection, statement);
    std::vector<std::vector<std::string>> rows;
    const long columns = records->GetFields()->GetCount();
    for (; !records->GetEOF(); records->MoveNext()) {
        std::vector<std::string>& row = rows.emplace_back();
        for (long column = 0; column < columns; ++column)
            row.push_back(
                ValueText(records->GetFields()->GetItem(CComVariant(column))->GetValue()));
    }
    CloseIfOpen(records);
    return rows;
}

void CloseIfOpen(_RecordsetPtr& records) {
    LONG state = adStateClosed;
    // ADO reports an error for closing a recordset that is not open, hence the state test. A
    // failure of raw_Close is ignored, and since Release empties the pointer, a second call does
    // nothing.
    if (records && SUCCEEDED(records->get_State(&state)) && state == adStateOpen)
        records->raw_Close();
    records.Release();
}

} // namespace database
