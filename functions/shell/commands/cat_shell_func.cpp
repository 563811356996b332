#include "functions/shell/commands/cat_shell_func.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kLogCode = 10002;
constexpr std::size_t kBlockSize = 8192;

// Whether the open stream is the file of the path (also under another name).
bool IsSameFile(std::FILE* stream, std::FILE* other) {
    struct stat a {};
    struct stat b {};
    return fstat(fileno(stream), &a) == 0 && fstat(fileno(other), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Appends the source to the target: false, with errno set, when it cannot be opened or is the
// target itself.
bool Append(std::FILE* target, const char* source) {
    std::FILE* stream = shell::OpenFile(source, "rb");
    if (stream == nullptr)
        return false;
    // Appending a file to itself would grow it for ever.
    if (IsSameFile(stream, target)) {
        std::fclose(stream);
        errno = EINVAL;
        return false;
    }
    char block[kBlockSize];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        std::fwrite(block, 1, got, target);
    std::fclose(stream);
    return true;
}

} // namespace

int cat_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* rest = GetArguments(command, arguments);
    if (!arguments)
        return -1;
    std::string name = *arguments;
    const char* mode = "wb";
    const std::size_t length = name.size();
    if (length >= 2 && name[length - 2] == ':' &&
        std::isalpha(static_cast<unsigned char>(name[length - 1]))) {
        mode = name[length - 1] == 'a' ? "ab" : "wb";
        name.resize(length - 2);
    }
    trim(name.data(), name.c_str());
    name = std::string(unquote(name.data()));
    if (empty(name.c_str())) {
        errplog(kLogCode, "___Shell: \"cat(...)\" missing target filename ");
        return -1;
    }
    std::FILE* target = shell::OpenFile(name.c_str(), mode);
    if (target == nullptr) {
        errplog_errno(kLogCode, name.c_str());
        errplog(kLogCode, "___Shell: \"cat(%s)...\" open Error ", name.c_str());
        return -1;
    }
    std::vector<char> sources;
    try {
        sources.assign(rest, rest + std::char_traits<char>::length(rest) + 1);
    } catch (const std::bad_alloc&) {
        std::fclose(target);
        errplog(kLogCode, "Out of Memory");
        return -1;
    }
    char* cursor = sources.data();
    while (const char* source = getnexttoken(&cursor, " \t,;")) {
        if (!Append(target, source)) {
            errplog_errno(kLogCode, source);
            errplog(kLogCode, "___Shell: \"cat(%s)... %s ...\" open Error ", name.c_str(), source);
        }
    }
    std::fclose(target);
    return 0;
}
