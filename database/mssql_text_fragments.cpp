// The MS SQL dialect's text fragments that the statement generators splice into their SQL, the
// mapping of the server's native error numbers, and the constant texts behind them.
#include "database/mssql_connection.h"

#include "database/dialect_fragments.h"
#include "database/import_command.h"

namespace {

// Built by the process's static initialisation, before any session exists; only read after.
const CComBSTR kNullFunction(u"ISNULL(");
const CComBSTR kYesterdayCondition(
    u"= cast(cast(convert(char(8),getdate(),112) as datetime)-'19000102' as datetime)");
const CComBSTR kTodayCondition(u"= cast(convert(char(8),getdate(),112)as datetime)");
const CComBSTR kLengthFunction(u"LEN(");

} // namespace

CComBSTR CMSSqlConnection::GetRightsBitCondition(int bit) {
    const std::string condition = "(CAST(e.RIGHTS AS int) % " +
                                  std::to_string(database::PowerOfTwo(bit + 1)) +
                                  " ) >= " + std::to_string(database::PowerOfTwo(bit));
    return CComBSTR(std::string_view(condition));
}

void CMSSqlConnection::AppendQueryHint(CComBSTR& statement) {
    statement.Append(u" OPTION(FAST 5000)");
}

HRESULT CMSSqlConnection::GetDateLiteral(CComBSTR& date) {
    CComBSTR literal(u"'");
    literal.AppendBSTR(date.m_str);
    literal.Append(u"'");
    date = literal;
    return S_OK;
}

int CMSSqlConnection::MapNativeError(int nativeError) {
    static constexpr database::NativeErrorMapping kMappings[] = {
        {0, 0},       {233, 100},   {515, 101},   {530, 102},   {547, 102},
        {2601, 103},  {2627, 104},  {3604, 105},  {3605, 106},  {8115, 107},
        {50001, 300}, {50002, 301}, {50003, 302}, {50100, 700}, {50120, 702},
    };
    return database::MapNativeError(kMappings, nativeError);
}

const CComBSTR& CMSSqlConnection::GetNullFunction() {
    return kNullFunction;
}

const CComBSTR& CMSSqlConnection::GetDateCondition(bool today) {
    return today ? kTodayCondition : kYesterdayCondition;
}

const CComBSTR& CMSSqlConnection::GetLengthFunction() {
    return kLengthFunction;
}

CComBSTR& CMSSqlConnection::GetLikeCondition(CComBSTR& text) {
    // Quotes are doubled first, then the characters LIKE would read as patterns are escaped with
    // the bar; percent signs stay wildcards.
    database::MakeLikeCondition(text, "[]_");
    return text;
}

int CMSSqlConnection::ConvertLineBreaks(CComBSTR& text) {
    return database::ConvertLineBreakMarkers(text, "CHAR", "+");
}

void CMSSqlConnection::GetSchemaOwner(std::string& owner) {
    owner = "dbo";
}

int CMSSqlConnection::GetBulkImportScript(CImportCommand& command) {
    command.SetScript("QELDMsSqlBulkImport.qyf");
    command.SetConnectString(GetConnectString().ToAnsi());
    return 0;
}

std::string CMSSqlConnection::GetBitAndExpression(const std::string& a, const std::string& b,
                                                  const std::string& c) {
    return "(" + a + " & " + b + ") " + c;
}

bool CMSSqlConnection::IsVersion9() const {
    return GetServerVersion().compare(0, 3, "09.") == 0;
}
