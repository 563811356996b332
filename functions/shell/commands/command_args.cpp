#include "functions/shell/commands/command_args.h"

#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <cerrno>
#include <sys/stat.h>

namespace shell {

std::vector<std::string> ArgumentWords(const std::optional<std::string>& arguments,
                                       std::size_t most) {
    std::vector<std::string> words;
    if (!arguments)
        return words;
    std::string text = *arguments;
    char* cursor = text.data();
    while (words.size() < most) {
        const char* word = getnextarg(&cursor);
        if (word == nullptr)
            break;
        words.emplace_back(word);
    }
    return words;
}

const char* WordAt(const std::vector<std::string>& words, std::size_t i) {
    return i < words.size() ? words[i].c_str() : nullptr;
}

const std::string& WordText(const std::vector<std::string>& words, std::size_t i) {
    static const std::string kNone;
    return i < words.size() ? words[i] : kNone;
}

const char* TextAfterArguments(const char* rest) {
    return *rest == ' ' || *rest == '\t' ? rest + 1 : rest;
}

std::string ArgumentPath(const std::optional<std::string>& arguments) {
    if (!arguments)
        return {};
    std::string text = *arguments;
    return unquote(text.data());
}

std::FILE* OpenFile(const char* path, const char* mode) {
    std::FILE* stream = platform::os::OpenFile(platform::os::NativePath(path).c_str(), mode);
    struct stat status {};
    if (stream != nullptr && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

} // namespace shell
