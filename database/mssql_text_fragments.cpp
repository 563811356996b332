// The MS SQL dialect's text fragments that the statement generators splice into their SQL, the
// mapping of the server's native error numbers, and the constant texts behind them.
#include "database/mssql_connection.h"

#include "base/error_log.h"
#include "exchange/import_command.h"
#include "platform/os/debug_output.h"

#include <cstdint>

namespace {

// Built by the process's static initialisation, before any session exists; only read after.
const CComBSTR kNullFunction(u"ISNULL(");
const CComBSTR kYesterdayCondition(
    u"= cast(cast(convert(char(8),getdate(),112) as datetime)-'19000102' as datetime)");
const CComBSTR kTodayCondition(u"= cast(convert(char(8),getdate(),112)as datetime)");
const CComBSTR kLengthFunction(u"LEN(");
const CComBSTR kLikePrefix(u"LOWER('%");
const CComBSTR kLikeSuffix(u"') ESCAPE '|'");

constexpr int kRightsConditionBit = 7;
constexpr std::string_view kLineBreakMarker = "ASCIICHAR(10)";

// 2 to the power n as a signed 32-bit number (powers beyond 31 wrap as the 32-bit value does).
int32_t PowerOfTwo(int n) {
    if (n < 0 || n > 63)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(uint64_t{1} << n));
}

} // namespace

CComBSTR CMSSqlConnection::GetRightsBitCondition(int bit) {
    const std::string condition = "(CAST(e.RIGHTS AS int) % " +
                                  std::to_string(PowerOfTwo(bit + 1)) +
                                  " ) >= " + std::to_string(PowerOfTwo(bit));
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
    struct Mapping {
        int native;
        int code;
    };
    static constexpr Mapping kMappings[] = {
        {0, 0},       {233, 100},   {515, 101},   {530, 102},   {547, 102},
        {2601, 103},  {2627, 104},  {3604, 105},  {3605, 106},  {8115, 107},
        {50001, 300}, {50002, 301}, {50003, 302}, {50100, 700}, {50120, 702},
    };
    for (const Mapping& m : kMappings)
        if (m.native == nativeError)
            return m.code;
    if (nativeError >= 50101 && nativeError <= 50110)
        return 701;
    if (nativeError >= 50200 && nativeError <= 50208)
        return 800 + (nativeError - 50200);
    dw_errplog(2127, "Unspecified Error; Native-Code=%d", nativeError);
    return -1;
}

const CComBSTR& CMSSqlConnection::GetNullFunction() {
    return kNullFunction;
}

const CComBSTR& CMSSqlConnection::GetDateCondition(bool today) {
    return today ? kTodayCondition : kYesterdayCondition;
}

CComBSTR& CMSSqlConnection::GetRightsCondition(CComBSTR& text) {
    const CComBSTR condition = GetRightsBitCondition(kRightsConditionBit);
    text.AppendBSTR(condition.m_str);
    return text;
}

const CComBSTR& CMSSqlConnection::GetLengthFunction() {
    return kLengthFunction;
}

CComBSTR& CMSSqlConnection::GetLikeCondition(CComBSTR& text) {
    // Quotes are doubled first, then the characters LIKE would read as patterns are escaped with
    // the bar; percent signs stay wildcards.
    std::string escaped;
    for (const char c : text.ToAnsi()) {
        if (c == '\'')
            escaped += '\'';
        else if (c == '[' || c == ']' || c == '_')
            escaped += '|';
        escaped += c;
    }
    CComBSTR condition(kLikePrefix);
    condition.AppendBSTR(CComBSTR(std::string_view(escaped)).m_str);
    condition.AppendBSTR(kLikeSuffix.m_str);
    text = condition;
    return text;
}

int CMSSqlConnection::ConvertLineBreaks(CComBSTR& text) {
    const std::string input = text.ToAnsi();
    std::string_view rest = input;
    std::string result;
    int converted = 0;
    for (size_t at = rest.find(kLineBreakMarker); at != std::string_view::npos;
         at = rest.find(kLineBreakMarker)) {
        if (rest.size() == kLineBreakMarker.size()) {
            result += "CHAR(13)+CHAR(10)";
            ++converted;
            break;
        }
        if (at == 0)
            result += "CHAR(10)";
        else
            result += "'" + std::string(rest.substr(0, at)) + "'+CHAR(13)+CHAR(10)";
        rest.remove_prefix(at + kLineBreakMarker.size());
        if (rest.find(kLineBreakMarker) != std::string_view::npos)
            result += "+";
        else if (!rest.empty())
            result += "+'" + std::string(rest) + "'";
        ++converted;
    }
    if (converted == 0)
        return 0;
    const std::string line = "InputString:" + input + "\nOutputString:" + result + "\n";
    OutputDebugStringA(line.c_str());
    text = CComBSTR(std::string_view(result));
    return 1;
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
