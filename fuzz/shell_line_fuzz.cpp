// The grammar of shell lines: the split into commands, the command word, the split of a function
// call and the command table's lookup with the arguments of the command found. Every piece stays
// inside the line and the walk ends; nothing is started or called.
#include "functions/shell/shell_func_list.h"
#include "functions/shell/shell_line.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

class Command : public CShellFunc {
public:
    using CShellFunc::CShellFunc;
    int Execute(const char*) override { return 0; }
};

void Inside(const char* p, const std::string& text) {
    if (p < text.data() || p > text.data() + text.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CShellFuncList* const table = [] {
        auto* list = new CShellFuncList(nullptr);
        list->Add(std::make_unique<Command>(list, "set", false));
        list->Add(std::make_unique<Command>(list, "wr", true));
        return list;
    }();
    std::string line(reinterpret_cast<const char*>(data), size);
    ShellLineCommands commands(line.data());
    size_t count = 0;
    while (const char* command = commands.Next()) {
        Inside(command, line);
        if (++count > size)
            std::abort();
        std::string copy = command;
        const size_t word = shell_word_length(copy.c_str());
        if (word > copy.size())
            std::abort();
        const ShellCallParts parts = shell_splitcall(copy.data(), word);
        Inside(parts.argument, copy);
        if (parts.rest != nullptr)
            Inside(parts.rest, copy);
        if (const CShellFunc* found = table->Find(command)) {
            std::optional<std::string> arguments;
            Inside(found->GetArguments(command, arguments), line);
            if (arguments && arguments->size() > std::strlen(command))
                std::abort();
        }
    }
    return 0;
}
