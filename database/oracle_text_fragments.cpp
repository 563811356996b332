// The Oracle dialect's text fragments that the statement generators splice into their SQL, the
// mapping of the server's native error numbers, and the constant texts behind them.
#include "database/oracle_connection.h"

#include "database/dialect_fragments.h"
#include "database/import_command.h"
#include "platform/com/com_error.h"

namespace {

// Built by the process's static initialisation, before any session exists; only read after.
const CComBSTR kNullFunction(u"NVL(");
const CComBSTR kYesterdayCondition(u"= TRUNC(SYSDATE-1,'DD')");
const CComBSTR kTodayCondition(u"= TRUNC(SYSDATE,'DD')");
const CComBSTR kLengthFunction(u"LENGTH(");

} // namespace

CComBSTR COracleConnection::GetRightsBitCondition(int bit) {
    const std::string condition = "(MOD(e.RIGHTS, " +
                                  std::to_string(database::PowerOfTwo(bit + 1)) +
                                  " ) >= " + std::to_string(database::PowerOfTwo(bit)) + ") ";
    return CComBSTR(std::string_view(condition));
}

void COracleConnection::AppendQueryHint([[maybe_unused]] CComBSTR& statement) {
    // Oracle gets no hint.
}

HRESULT COracleConnection::GetDateLiteral(CComBSTR& date) {
    const std::string text = date.ToAnsi();
    // The format is told by the fifth or the third character; a shorter text has no fifth one.
    if (text.size() < 4)
        _com_issue_error(E_INVALIDARG);
    const char* format = "YYYYMMDD";
    if (text.size() > 4 && text[4] == '/')
        format = "YYYY/MM/DD";
    else if (text[2] == '.')
        format = "DD.MM.YYYY";
    const std::string literal = "TO_DATE('" + text + "','" + format + "')";
    date = CComBSTR(std::string_view(literal));
    return S_OK;
}

int COracleConnection::MapNativeError(int nativeError) {
    static constexpr database::NativeErrorMapping kMappings[] = {
        {0, 0},      {1, 103},     {1400, 100},  {1438, 107},  {2291, 102},  {2292, 102},
        {3605, 106}, {50001, 300}, {50002, 301}, {50003, 302}, {50100, 700}, {50120, 702},
    };
    return database::MapNativeError(kMappings, nativeError);
}

const CComBSTR& COracleConnection::GetNullFunction() {
    return kNullFunction;
}

const CComBSTR& COracleConnection::GetDateCondition(bool today) {
    return today ? kTodayCondition : kYesterdayCondition;
}

const CComBSTR& COracleConnection::GetLengthFunction() {
    return kLengthFunction;
}

CComBSTR& COracleConnection::GetLikeCondition(CComBSTR& text) {
    // Quotes are doubled and the underscore is escaped with the bar; percent signs stay
    // wildcards. Oracle's LIKE knows no bracket patterns.
    database::MakeLikeCondition(text, "_");
    return text;
}

int COracleConnection::ConvertLineBreaks(CComBSTR& text) {
    return database::ConvertLineBreakMarkers(text, "CHR", "||");
}

void COracleConnection::GetSchemaOwner(std::string& owner) {
    owner = GetDBUser();
}

int COracleConnection::GetBulkImportScript(CImportCommand& command) {
    command.SetScript("QELDOracleBulkImport.qyf");
    command.SetConnectString(GetConnectString().ToAnsi());
    return 0;
}

std::string COracleConnection::GetBitAndExpression(const std::string& a, const std::string& b,
                                                   const std::string& c) {
    return "bitand(" + a + "," + b + ") " + c;
}
