#include "client/terminal.h"

#include "platform/com/code_page.h"

#include <cstdio>
#include <string>

void PrintLine(std::string_view ansi) {
    const std::string utf8 = platform::com::AnsiToUtf8(ansi);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

void PrintSection(std::string_view title) {
    std::fputc('\n', stdout);
    PrintLine("== " + std::string(title) + " ==");
}
