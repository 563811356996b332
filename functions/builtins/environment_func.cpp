// "___Environment": environment statements and environment files.
#include "functions/builtins/environment_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "base/memory_stream.h"
#include "base/text_scan.h"
#include "functions/builtins/session_env_dump.h"
#include "interfaces/session.h"
#include "platform/os/disk_files.h"
#include "platform/os/file_writer.h"
#include "platform/os/native_path.h"
#include "script/qelenv.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Runs a list of statements in order against the session's one environment object, so they all
// share its state. Each statement is cut off at a ';', substituted, and then goes either to the
// file handling or to the environment's own interpreter. The file handling either feeds an opened
// file to the environment or dumps the environment to memory and replaces the target file with it.
// Successes are counted, and the count alone decides the final result.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The file word a statement begins with ("write", "xwrite", "read"), or null.
const char* FileWord(const char* statement) {
    // The blank is part of the match: "write out.txt" is a file statement, while "writer=1" or a
    // bare "write" goes to the environment's interpreter. Reading the character at the word's
    // length is within bounds because the preceding characters have already matched.
    for (const char* word : {"write", "xwrite", "read"}) {
        const std::size_t length = std::strlen(word);
        if (std::strncmp(statement, word, length) == 0 && statement[length] == ' ')
            return word;
    }
    return nullptr;
}

// A file statement: true when the file was written or read.
bool RunFileStatement(QELENV& environment, const char* word, char* rest, const char* argument) {
    const char* file = getnextarg(&rest);
    if (empty(file)) {
        errplog(3592, "empty filename at \"%s\" in \"%s\"", word, argument);
        return false;
    }
    const std::string path = platform::os::NativePath(file);
    if (std::strcmp(word, "read") == 0) {
        const std::unique_ptr<FILE, FileCloser> stream(platform::os::OpenFile(path.c_str(), "r"));
        if (stream)
            environment.execFile(stream.get());
        else
            errplog(3590, "%s %s", word, file);
        // Success means that the file could be opened; what its lines did is not reported.
        return stream != nullptr;
    }
    // The dictionary takes the file's place only when it is written whole.
    MemoryStream dump;
    DumpSessionEnvironment(environment, dump.get());
    const std::optional<std::string_view> text = dump.Text();
    // If the dump yields no text, the replacement is not attempted and the existing file stays as
    // it was.
    if (!text || platform::os::ReplaceFileContents(path.c_str(), *text) != 0) {
        errplog(3590, "%s %s", word, file);
        return false;
    }
    return true;
}

} // namespace

int CEnvironment_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kNothingHandled = -1;
    ISession* session = GetUser();
    if (empty(argument) || session == nullptr)
        return kNothingHandled;
    QELENV& environment = session->GetEnvironment();
    int handled = 0;
    try {
        // Splitting works on a copy, so the log messages can still quote the whole argument.
        std::string statements = argument;
        char* cursor = statements.data();
        for (const char* statement; (statement = getnexttoken(&cursor, ";")) != nullptr;) {
            // Substitution follows the split, so a ';' that comes in with a value does not start
            // another statement.
            CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(context, statement)));
            char* text = skipspace(substituted.text());
            if (*text == '\0')
                continue;
            if (const char* word = FileWord(text)) {
                if (RunFileStatement(environment, word, text + std::strlen(word), argument))
                    ++handled;
            } else if (environment.exec(text) == 0) {
                ++handled;
            }
        }
    } catch (const std::bad_alloc&) {
        // Statements that ran before memory ran out keep their effect, although the call answers
        // -1.
        errplog(3591, "Out of Memory");
        return kNothingHandled;
    }
    // One success is enough: of three statements with two failing the call still answers 0.
    return handled > 0 ? 0 : kNothingHandled;
}
