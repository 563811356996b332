// The console client's command-line parser: any words (the input split at NUL bytes) give either
// a valid call or an error text, never both, and a valid call keeps the parser's promises.
#include "client/client_options.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool TakesValue(const std::string& word) {
    return word == "--user" || word == "--dir" || word == "--module" || word == "--limit" ||
           word == "--key" || word == "--folder" || word == "--where" || word == "--on" ||
           word == "--keys" || word == "--mail-text" || word == "--selection";
}

bool IsOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    const ParsedClientOptions parsed = ParseClientOptions(words);
    if (parsed.options.has_value() == !parsed.error.empty())
        std::abort();
    if (!parsed.options)
        return 0;
    const ClientOptions& options = *parsed.options;
    if (options.limit < 1 || options.limit > INT32_MAX)
        std::abort();
    // "--help" answers before any other check, whatever else was given.
    if (options.command != ClientCommand::kHelp && options.autoLogin && options.passwordStdin)
        std::abort();
    if (options.command == ClientCommand::kSelect && options.folder.empty())
        std::abort();
    if (options.command != ClientCommand::kSelect && options.command != ClientCommand::kSubst &&
        options.command != ClientCommand::kDrop && options.command != ClientCommand::kHelp &&
        (!options.folder.empty() || options.condition))
        std::abort();
    // A drop has its folder and one source: files or messages, or a dragged selection, which
    // alone may have a condition.
    if (options.command == ClientCommand::kDrop &&
        (options.folder.empty() ||
         (options.dropSource == DropSource::kSelection) != !options.dragFolder.empty() ||
         (options.dropSource == DropSource::kSelection) == !options.dropFiles.empty() ||
         (options.condition && options.dropSource != DropSource::kSelection) ||
         (options.mailText && options.dropSource != DropSource::kMail)))
        std::abort();
    if (options.command != ClientCommand::kDrop && options.command != ClientCommand::kHelp &&
        (options.dropOn || options.keyState != 0 || options.mailText || !options.dropFiles.empty()))
        std::abort();
    // A condition of subst needs its folder; only subst has a text.
    if (options.command == ClientCommand::kSubst && options.condition && options.folder.empty())
        std::abort();
    if (options.command != ClientCommand::kSubst && !options.text.empty())
        std::abort();
    const bool calls =
        options.command == ClientCommand::kCall || options.command == ClientCommand::kShell;
    if (options.command == ClientCommand::kCall && options.function.empty())
        std::abort();
    if (options.command != ClientCommand::kHelp && !calls && (options.key || options.argument))
        std::abort();
    // The words after the first "--" that stands as a word of its own are the start options, as
    // they were given; a "--" right after an option that takes a value is that option's value,
    // unless the command "call" or "shell" came before it: their words are taken as they are.
    std::vector<std::string> after;
    bool asTheyAre = false;
    bool commandSeen = false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!asTheyAre && TakesValue(words[i])) {
            ++i;
        } else if (words[i] == "--") {
            after.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
            break;
        } else if (!commandSeen && !IsOption(words[i])) {
            commandSeen = true;
            asTheyAre = words[i] == "call" || words[i] == "shell";
        }
    }
    if (options.command != ClientCommand::kHelp && options.startOptions != after)
        std::abort();
    return 0;
}
