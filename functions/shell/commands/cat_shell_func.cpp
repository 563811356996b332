#include "functions/shell/commands/cat_shell_func.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/shell/commands/command_args.h"
#include "platform/os/disk_files.h"
#include "platform/os/file_writer.h"
#include "platform/os/native_path.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLogCode = 10002;
constexpr std::size_t kBlockSize = 8192;

// The status of a script's path (links followed); errno set when there is none.
bool StatusOf(const char* path, struct stat& status) {
    return platform::os::FileStat(platform::os::NativePath(path).c_str(), status) == 0;
}

// Why the source may not be joined into the existing target, checked before the target is opened
// (opening it for writing empties it): it is the target itself, under any name or through a link;
// or its name is ambiguous, so that it might be. Null when it may.
const char* Refusal(const char* source, const struct stat& target) {
    struct stat status {};
    if (StatusOf(source, status))
        return status.st_dev == target.st_dev && status.st_ino == target.st_ino
                   ? "is the target itself"
                   : nullptr;
    return errno == ENOTUNIQ ? "names several files" : nullptr;
}

// Hands the source's bytes to put in blocks, until put answers non-zero. 0 when all were read;
// -1, with errno set, when the source cannot be opened (an entry that is no file, a pipe say, is
// refused at once, without waiting for a writer); errno's value when a read fails.
int ReadBlocks(const char* source, const std::function<int(const char*, std::size_t)>& put) {
    const int fd = platform::os::OpenFileToRead(platform::os::NativePath(source).c_str());
    if (fd < 0)
        return -1;
    char block[kBlockSize];
    int error = 0;
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno != 0 ? errno : EIO;
        if (got <= 0 || put(block, static_cast<std::size_t>(got)) != 0)
            break;
    }
    close(fd);
    return error;
}

// Logs why the target was not written: the system's reason for the file that failed, then what
// failed ("open" or "write" of the target, "read" of a source); -1.
int Failed(const std::string& target, int error, const char* what, const char* source = nullptr) {
    errno = error;
    errplog_errno(kLogCode, source != nullptr ? source : target.c_str());
    if (source != nullptr)
        errplog(kLogCode, "___Shell: \"cat(%s)... %s ...\" %s Error ", target.c_str(), source,
                what);
    else
        errplog(kLogCode, "___Shell: \"cat(%s)...\" %s Error ", target.c_str(), what);
    return -1;
}

} // namespace

int cat_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    const char* rest = GetArguments(command, arguments);
    if (!arguments)
        return -1;
    std::string name = *arguments;
    bool append = false;
    const std::size_t length = name.size();
    if (length >= 2 && name[length - 2] == ':' &&
        std::isalpha(static_cast<unsigned char>(name[length - 1]))) {
        append = name[length - 1] == 'a';
        name.resize(length - 2);
    }
    trim(name.data(), name.c_str());
    name = std::string(unquote(name.data()));
    if (empty(name.c_str())) {
        errplog(kLogCode, "___Shell: \"cat(...)\" missing target filename ");
        return -1;
    }
    std::vector<char> text;
    try {
        text.assign(rest, rest + std::char_traits<char>::length(rest) + 1);
    } catch (const std::bad_alloc&) {
        errplog(kLogCode, "Out of Memory");
        return -1;
    }
    std::vector<const char*> sources;
    char* cursor = text.data();
    while (const char* source = getnexttoken(&cursor, " \t,;"))
        sources.push_back(source);
    if (struct stat target{}; StatusOf(name.c_str(), target)) {
        for (const char* source : sources) {
            if (const char* refusal = Refusal(source, target)) {
                errplog(kLogCode, "___Shell: \"cat(%s)... %s ...\" the source %s; nothing written ",
                        name.c_str(), source, refusal);
                return -1;
            }
        }
    }
    // Replaced, the new file takes the target's place only when whole; appended, the sources go
    // on at its end and are taken back when one fails. A source that cannot be read leaves the
    // target as it was.
    platform::os::ReplacingFile file;
    platform::os::AppendingFile appending;
    if (const int error = append ? appending.Open(name.c_str()) : file.Open(name.c_str()))
        return Failed(name, error, "open");
    int writeError = 0;
    const auto put = [&](const char* data, std::size_t size) {
        writeError = append ? appending.Write(data, size) : file.Write(data, size);
        return writeError;
    };
    for (const char* source : sources) {
        const int read = ReadBlocks(source, put);
        if (writeError != 0)
            return Failed(name, writeError, "write");
        if (read > 0)
            return Failed(name, read, "read", source);
        if (read < 0)
            return Failed(name, errno, "open", source);
    }
    if (const int error = append ? appending.Commit() : file.Commit())
        return Failed(name, error, "write");
    return 0;
}
