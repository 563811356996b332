#include "functions/shell/commands/sleep_shell_func.h"

#include "base/number_text.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

int sleep_ShellFunc::Execute(const char* command) {
    // The name, blanks, the "(" and blanks come before the number.
    const char* p = skipspace(command);
    p += strnlen(p, static_cast<std::size_t>(GetNameLength()));
    p = skipspace(p);
    if (*p != '\0')
        p = skipspace(p + 1);
    const int milliseconds = std::max(bounded_atoi(p), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}
