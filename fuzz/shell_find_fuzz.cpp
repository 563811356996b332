// The line work of the shell command find: a text read in text-mode pieces, each piece tested
// against a pattern in the mode the first byte gives, and the value of a matching piece built
// from a template. The input's first line is the pattern, its second the template, the rest the
// text. Pieces keep their bounds and end at a line feed, reading ends, and a value without a
// template is no longer than its piece.
#include "base/text_scan.h"
#include "functions/shell/commands/find_lines.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Cuts the text before the first line feed off the input.
std::string Line(std::string& input) {
    const std::size_t end = input.find('\n');
    std::string line = input.substr(0, end);
    input.erase(0, end == std::string::npos ? input.size() : end + 1);
    return line;
}

} // namespace

// Format letters log what they refuse into the current directory.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int mode = data[0] & 3;
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string pattern = Line(input);
    const std::string lineTemplate = Line(input);
    // A template is a script's text: a short one is enough to reach every kind of reference.
    if (lineTemplate.size() > 64)
        return 0;
    std::FILE* stream = input.empty() ? nullptr : fmemopen(input.data(), input.size(), "rb");
    if (stream == nullptr)
        return 0;
    std::string line;
    std::size_t pieces = 0;
    while (shell::ReadFindLine(stream, line)) {
        if (line.size() > shell::kFindPieceLength || ++pieces > input.size())
            __builtin_trap();
        // A line feed ends its piece.
        const std::size_t feed = line.find('\n');
        if (feed != std::string::npos && feed + 1 != line.size())
            __builtin_trap();
        if (!shell::FindLineMatches(line.c_str(), pattern.c_str(), mode))
            continue;
        const std::string value = shell::FindLineValue(line.c_str(), lineTemplate.c_str());
        // Without a template the value is the piece, shortened at most.
        if (empty(lineTemplate.c_str()) && value.size() > std::strlen(line.c_str()))
            __builtin_trap();
    }
    std::fclose(stream);
    return 0;
}
