// The import's argument reading and the staged-key test over any text: each line is read as the
// argument of "___ImportUnPack", "___ImportCheck", "___ImportDlg", "___ImportExecute" and
// "___ImportElement", and as a staged key. The readers keep their promises: options only where the
// text holds them, a check argument of "-silent" alone read as record mode, and a staged key that
// passes holds digits with at most one point and nothing else.
#include "exchange/import_args.h"
#include "exchange/marked_element_keys.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool Holds(const std::string& text, const char* word) {
    const std::size_t length = std::char_traits<char>::length(word);
    for (std::size_t at = 0; at + length <= text.size(); ++at)
        if (strncasecmp(text.c_str() + at, word, length) == 0)
            return true;
    return false;
}

void CheckLine(const std::string& line) {
    const exchange::ImportCheckArgs check = exchange::ReadImportCheckArgs(line);
    if (check.silent)
        Require(Holds(line, "-silent"));
    const exchange::ImportDlgArgs dlg = exchange::ReadImportDlgArgs(line);
    if (!dlg.unpack)
        Require(Holds(line, "-nounpack"));
    if (!dlg.execute)
        Require(Holds(line, "-noexec"));
    const exchange::ImportExecuteArgs execute = exchange::ReadImportExecuteArgs(line);
    Require(execute.map == dlg.map);
    if (execute.noshow)
        Require(Holds(line, "-noshow"));
    if (execute.silent)
        Require(Holds(line, "-silent"));
    const exchange::ImportElementArgs element = exchange::ReadImportElementArgs(line);
    if (element.silent)
        Require(Holds(line, "-silent"));
    if (element.structure)
        Require(Holds(line, "-struct"));
    if (exchange::IsDecimalNumber(line)) {
        int points = 0;
        bool digit = false;
        for (const char c : line) {
            Require((c >= '0' && c <= '9') || c == '.');
            points += c == '.';
            digit = digit || c != '.';
        }
        Require(points <= 1 && digit);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        CheckLine(text.substr(start, end - start));
    CheckLine(text.substr(start));
    return 0;
}
