// The Oracle dialect's text fragments that the statement generators splice into their SQL, the
// mapping of the server's native error numbers, and the constant texts behind them.
#include "database/oracle_connection.h"

#include "base/error_log.h"
#include "exchange/import_command.h"
#include "platform/com/com_error.h"
#include "platform/os/debug_output.h"

#include <cstdint>

namespace {

// Built by the process's static initialisation, before any session exists; only read after.
const CComBSTR kNullFunction(u"NVL(");
const CComBSTR kYesterdayCondition(u"= TRUNC(SYSDATE-1,'DD')");
const CComBSTR kTodayCondition(u"= TRUNC(SYSDATE,'DD')");
const CComBSTR kLengthFunction(u"LENGTH(");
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

CComBSTR COracleConnection::GetRightsBitCondition(int bit) {
    const std::string condition = "(MOD(e.RIGHTS, " + std::to_string(PowerOfTwo(bit + 1)) +
                                  " ) >= " + std::to_string(PowerOfTwo(bit)) + ") ";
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
    struct Mapping {
        int native;
        int code;
    };
    static constexpr Mapping kMappings[] = {
        {0, 0},      {1, 103},     {1400, 100},  {1438, 107},  {2291, 102},  {2292, 102},
        {3605, 106}, {50001, 300}, {50002, 301}, {50003, 302}, {50100, 700}, {50120, 702},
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

const CComBSTR& COracleConnection::GetNullFunction() {
    return kNullFunction;
}

const CComBSTR& COracleConnection::GetDateCondition(bool today) {
    return today ? kTodayCondition : kYesterdayCondition;
}

CComBSTR& COracleConnection::GetRightsCondition(CComBSTR& text) {
    const CComBSTR condition = GetRightsBitCondition(kRightsConditionBit);
    text.AppendBSTR(condition.m_str);
    return text;
}

const CComBSTR& COracleConnection::GetLengthFunction() {
    return kLengthFunction;
}

CComBSTR& COracleConnection::GetLikeCondition(CComBSTR& text) {
    // Quotes are doubled and the underscore is escaped with the bar; percent signs stay
    // wildcards. Oracle's LIKE knows no bracket patterns.
    std::string escaped;
    for (const char c : text.ToAnsi()) {
        if (c == '\'')
            escaped += '\'';
        else if (c == '_')
            escaped += '|';
        escaped += c;
    }
    CComBSTR condition(kLikePrefix);
    condition.AppendBSTR(CComBSTR(std::string_view(escaped)).m_str);
    condition.AppendBSTR(kLikeSuffix.m_str);
    text = condition;
    return text;
}

int COracleConnection::ConvertLineBreaks(CComBSTR& text) {
    const std::string input = text.ToAnsi();
    std::string_view rest = input;
    std::string result;
    int converted = 0;
    for (size_t at = rest.find(kLineBreakMarker); at != std::string_view::npos;
         at = rest.find(kLineBreakMarker)) {
        if (rest.size() == kLineBreakMarker.size()) {
            result += "CHR(13)||CHR(10)";
            ++converted;
            break;
        }
        if (at == 0)
            result += "CHR(10)";
        else
            result += "'" + std::string(rest.substr(0, at)) + "'||CHR(13)||CHR(10)";
        rest.remove_prefix(at + kLineBreakMarker.size());
        if (rest.find(kLineBreakMarker) != std::string_view::npos)
            result += "||";
        else if (!rest.empty())
            result += "||'" + std::string(rest) + "'";
        ++converted;
    }
    if (converted == 0)
        return 0;
    const std::string line = "InputString:" + input + "\nOutputString:" + result + "\n";
    OutputDebugStringA(line.c_str());
    text = CComBSTR(std::string_view(result));
    return 1;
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
