#include "database/dialect_fragments.h"

#include "base/error_log.h"
#include "platform/os/debug_output.h"

#include <string>

namespace database {

namespace {

constexpr std::string_view kLineBreakMarker = "ASCIICHAR(10)";

} // namespace

int32_t PowerOfTwo(int n) {
    if (n < 0 || n > 63)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(uint64_t{1} << n));
}

void MakeLikeCondition(CComBSTR& text, std::string_view escapedCharacters) {
    std::string escaped;
    for (const char c : text.ToAnsi()) {
        if (c == '\'')
            escaped += '\'';
        else if (escapedCharacters.find(c) != std::string_view::npos)
            escaped += '|';
        escaped += c;
    }
    CComBSTR condition(u"LOWER('%");
    condition.AppendBSTR(CComBSTR(std::string_view(escaped)).m_str);
    condition.Append(u"') ESCAPE '|'");
    text = condition;
}

int ConvertLineBreakMarkers(CComBSTR& text, std::string_view charFunction,
                            std::string_view concatenation) {
    const std::string join(concatenation);
    const std::string newLine = std::string(charFunction) + "(10)";
    const std::string lineBreak = std::string(charFunction) + "(13)" + join + newLine;
    const std::string input = text.ToAnsi();
    std::string_view rest = input;
    std::string result;
    int converted = 0;
    for (size_t at = rest.find(kLineBreakMarker); at != std::string_view::npos;
         at = rest.find(kLineBreakMarker)) {
        if (rest.size() == kLineBreakMarker.size()) {
            result += lineBreak;
            ++converted;
            break;
        }
        if (at == 0)
            result += newLine;
        else
            result += "'" + std::string(rest.substr(0, at)) + "'" + join + lineBreak;
        rest.remove_prefix(at + kLineBreakMarker.size());
        if (rest.find(kLineBreakMarker) != std::string_view::npos)
            result += join;
        else if (!rest.empty())
            result += join + "'" + std::string(rest) + "'";
        ++converted;
    }
    if (converted == 0)
        return 0;
    const std::string line = "InputString:" + input + "\nOutputString:" + result + "\n";
    OutputDebugStringA(line.c_str());
    text = CComBSTR(std::string_view(result));
    return 1;
}

int MapNativeError(std::span<const NativeErrorMapping> mappings, int nativeError) {
    for (const NativeErrorMapping& m : mappings)
        if (m.native == nativeError)
            return m.code;
    if (nativeError >= 50101 && nativeError <= 50110)
        return 701;
    if (nativeError >= 50200 && nativeError <= 50208)
        return 800 + (nativeError - 50200);
    dw_errplog(2127, "Unspecified Error; Native-Code=%d", nativeError);
    return -1;
}

} // namespace database
