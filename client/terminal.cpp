#include "client/terminal.h"

#include "platform/com/code_page.h"

#include <cstdio>

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string TerminalLine(std::string_view ansi) {
    return platform::com::AnsiToUtf8(WithoutTrailingBlanks(ansi));
}

void PrintLine(std::string_view ansi) {
    const std::string utf8 = TerminalLine(ansi);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

void PrintSection(std::string_view title) {
    std::fputc('\n', stdout);
    PrintLine("== " + std::string(title) + " ==");
}
