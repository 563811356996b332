#include "client/exit_status.h"

#include "client/terminal.h"

#include <cstdio>

int Fail(ExitStatus status, const std::string& text) {
    const std::string line = TerminalLine("vantrel: " + text) + "\n";
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    return status;
}

int FailUsage(const std::string& text) {
    return Fail(kExitUsage, text + " (vantrel --help shows the usage)");
}

std::string HexCode(HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}
