// The command-line splitter: any text gives at least the executable, a terminated argument vector
// and a command line.
#include "base/split_cmd_line.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SplitCmdLine split(text.c_str());
    const int argc = split.GetArgc();
    char** argv = split.GetArgv();
    if (argc < 1 || argv == nullptr || argv[argc] != nullptr || split.GetCommandLine() == nullptr)
        std::abort();
    for (int i = 0; i < argc; ++i)
        if (argv[i] == nullptr)
            std::abort();
    split.Split(text.c_str());
    return 0;
}
