/*
 * Opens a document through the desktop client or starts a program on this machine. Execute fills a
 * Request from the argument words, clears the session's last created process and then picks one of
 * the two ways: OpenDocument sends the request to the client and translates its code, StartProgram
 * spawns the process and records it in the session. Both report success as 0 and tell the user
 * about a failure themselves, so Execute just returns their result.
 */
#include "functions/shell/commands/shell_exec_shell_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/path_text.h"
#include "base/text_scan.h"
#include "database/dictionary_format.h"
#include "functions/shell/commands/client_quote.h"
#include "functions/shell/commands/command_args.h"
#include "functions/shell/shell_notfound.h"
#include "interfaces/session.h"
#include "platform/os/command_line_words.h"
#include "platform/os/executable_file.h"
#include "platform/os/last_error.h"
#include "platform/os/native_path.h"
#include "platform/os/process.h"
#include "script/last_created_process.h"
#include "script/qelenv.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct ShowState {
    const char* keyword;
    int value;
};

// The values are those of the Windows ShowWindow constants. The order of the entries does not
// matter, because ShellExecShowState looks for the longest match.
constexpr ShowState kShowStates[] = {
    {"SW_HIDE", 0},          {"SW_MINIMIZE", 6},      {"SW_RESTORE", 9},         {"SW_SHOW", 5},
    {"SW_SHOWMAXIMIZED", 3}, {"SW_SHOWMINIMIZED", 2}, {"SW_SHOWMINNOACTIVE", 7}, {"SW_SHOWNA", 8},
    {"SW_SHOWNOACTIVE", 4},  {"SW_SHOWNORMAL", 1},
};
constexpr int kDefaultShowState = 5;
// The length of "SW_HIDE" and "SW_SHOW". It has to shrink if a shorter keyword joins the table.
constexpr std::size_t kShortestShowWord = 7;

constexpr const char* kVerbs[] = {"print", "open", "explore"};
constexpr const char* kProgramExtensions[] = {"exe", "bat", "cmd"};

// The longest a started program is waited for to become ready for input.
constexpr DWORD kInputIdleTimeout = 120000;
// The shell's answers: above this one it opened the document.
constexpr LONG kLastFailureCode = 32;
// What a missing client or a failed call counts as: no application is associated.
constexpr LONG kNoAssociation = 31;

constexpr const char* kVerbMessageId = "VTL4559";
// The escape \xFC ends before the r only because r is no hex digit; a letter from a to f there
// would be read as part of it. The verb comes first, then the file.
constexpr const char* kVerbMessage = "Befehl \"%s\" f\xFCr Datei \"%s\" nicht gefunden.";

// Used for the trace entry only. A code without a name, 0 included, gives the empty text.
const char* CodeName(LONG code) {
    switch (code) {
    case 2:
        return "ERROR_FILE_NOT_FOUND";
    case 3:
        return "ERROR_PATH_NOT_FOUND";
    case 5:
        return "SE_ERR_ACCESSDENIED";
    case 8:
        return "SE_ERR_OOM OutOfMemory";
    case 11:
        return "ERROR_BAD_FORMAT non-exe or error in exe-image";
    case 26:
        return "SE_ERR_SHARE";
    case 27:
        return "SE_ERR_ASSOCINCOMPLETE";
    case 28:
        return "SE_ERR_DDETIMEOUT";
    case 29:
        return "SE_ERR_DDEFAIL";
    case 30:
        return "SE_ERR_DDEBUSY";
    case 31:
        return "SE_ERR_NOASSOC";
    case 32:
        return "SE_ERR_DLLNOTFOUND";
    default:
        return "";
    }
}

// Whether the file is started as a program: by its extension, or as a regular file with
// execute permission (programs here have no extension).
bool IsProgram(const std::string& file) {
    // The extension is enough: a name ending in exe, bat or cmd counts as a program even when no
    // such file exists, and StartProgram then reports the failure.
    const char* extension = file_ext(file.c_str());
    for (const char* program : kProgramExtensions)
        if (strcasecmp(extension, program) == 0)
            return true;
    return platform::os::IsExecutableFile(file.c_str());
}

// One call's settings, filled by Execute and only read afterwards. An empty verb means that none
// was given or that an unknown one was dropped.
struct Request {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int show = kDefaultShowState;
    bool trace = false;
};

// The message for a verb the shell could not carry out: the dictionary's text (substituted by
// the session) with the verb and the file.
void ShowVerbMessage(ISession& session, const Request& request) {
    std::string text = session.GetUtexText(kVerbMessageId);
    // An answer that is just the id counts as no text, and the built-in message takes its place.
    if (text.empty() || text == kVerbMessageId)
        text = kVerbMessage;
    const std::unique_ptr<char, void (*)(void*)> substituted(
        heap_text_failure_as_none(session.SubstituteFunctions(nullptr, text.c_str())), mem_free);
    // When the substitution gives nothing, the text is shown unsubstituted.
    if (substituted != nullptr)
        text = substituted.get();
    // The finished text goes through "%s", so a percent sign in the verb or file name is not read
    // as a format.
    session.ErrorMessageF(
        "%s", database::FormatTwoTexts(text, kVerbMessage, request.verb, request.file).c_str());
}

int OpenDocument(ISession& session, const Request& request) {
    // The order is fixed: verb, file, parameters, directory and show state. Empty fields are sent
    // too, so that the later ones keep their places.
    const std::string argument = ClientQuoted(request.verb) + " " + ClientQuoted(request.file) +
                                 " " + ClientQuoted(request.parameters) + " " +
                                 ClientQuoted(request.directory) + " " +
                                 std::to_string(request.show);
    LONG code = session.UICommand(nullptr, nullptr, nullptr, "SHELLEXECUTE", argument.c_str());
    // A negative answer such as -1 becomes 31 and then takes the same way as any other failure.
    if (code < 0)
        code = kNoAssociation;
    if (code > kLastFailureCode) {
        if (request.trace)
            errplog(10011,
                    "ShellExecute(  ,,'%s','%s','%s','%s',...)->succeeded "
                    "(GetLastError()->%d)",
                    request.verb.c_str(), request.file.c_str(), request.parameters.c_str(),
                    request.directory.c_str(), static_cast<int>(GetLastError()));
        return 0;
    }
    // With a special verb such as "print" the message names the verb as well as the file; with
    // "open" or none only the file is reported.
    if (!request.verb.empty() && request.verb != "open")
        ShowVerbMessage(session, request);
    else
        shell_notfound(&session, request.file.c_str());
    if (request.trace)
        errplog(10011, "ShellExecute() liefert %d %s", static_cast<int>(code), CodeName(code));
    // Code 0 is a failure here, but 0 is this function's success, so it is returned as -1.
    return code == 0 ? -1 : static_cast<int>(code);
}

int StartProgram(ISession& session, const Request& request) {
    // The program is the first word and the parameters follow as separate words, so no command
    // interpreter takes part in splitting or expanding them.
    std::vector<std::string> argv{platform::os::NativePath(request.file.c_str())};
    for (std::string& word : platform::os::CommandLineWords(request.parameters.c_str()))
        argv.push_back(std::move(word));
    const std::string directory = platform::os::NativePath(request.directory.c_str());
    platform::os::SpawnOptions options;
    options.searchPath = false;
    // In a group of its own, so that a kill of the last created process ends its programs too.
    options.ownProcessGroup = true;
    // A blank directory, or one that begins with a dot, sets no working directory. The option only
    // holds a pointer, so the directory string has to live until the spawn is done.
    if (!empty(directory.c_str()) && directory[0] != '.')
        options.workingDirectory = directory.c_str();
    // The program gets the session's variables as its environment. The block has to stay allocated
    // until SpawnProcess returns.
    const std::unique_ptr<char, void (*)(void*)> environment(
        session.GetEnvironment().getSortedBlock(0), mem_free);
    PROCESS_INFORMATION info{};
    const int result = platform::os::SpawnProcess(argv, info, environment.get(), options);
    if (result != 0) {
        shell_notfound(&session, request.file.c_str());
        if (request.trace)
            errplog(10011, "CreateProcess('%s','%s',NULL,NULL,FALSE,NULL,'%s',...)->%d",
                    request.file.c_str(), request.parameters.c_str(), request.directory.c_str(),
                    result);
        return result;
    }
    if (request.trace)
        errplog(10011,
                "CreateProcess('%s','%s',NULL,NULL,FALSE,NULL,'%s',...)->succeeded "
                "(GetLastError()->%d)",
                request.file.c_str(), request.parameters.c_str(), request.directory.c_str(),
                static_cast<int>(GetLastError()));
    LastCreatedProcess* last = session.GetLastCreatedProcess();
    // Without a record to hand the process handle to, it is closed here; the program keeps
    // running.
    if (last == nullptr) {
        CloseHandle(info.hProcess);
        return 0;
    }
    // The record takes over the handles, so they are not closed on this path.
    last->Set(info.hProcess, info.dwProcessId, info.hThread, info.dwThreadId, request.file.c_str());
    // Holds the command for up to two minutes. The result of the wait is ignored: the program has
    // started, so the answer is 0 in any case.
    last->WaitForInputIdle(kInputIdleTimeout);
    return 0;
}

} // namespace

// The longest keyword the word begins with wins: "SW_SHOWNA" matches both "SW_SHOW" (5) and
// "SW_SHOWNA" (8) and gives 8. Case is ignored, text behind the keyword does no harm, and a null,
// short or unknown word gives 5.
int ShellExecShowState(const char* word) {
    if (word == nullptr || std::strlen(word) < kShortestShowWord)
        return kDefaultShowState;
    const ShowState* best = nullptr;
    for (const ShowState& state : kShowStates) {
        const std::size_t length = std::strlen(state.keyword);
        if (strncasecmp(word, state.keyword, length) == 0 &&
            (best == nullptr || length > std::strlen(best->keyword)))
            best = &state;
    }
    return best != nullptr ? best->value : kDefaultShowState;
}

int ShellExec_ShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    const std::vector<std::string> words = shell::ArgumentWords(arguments, 5);
    Request request;
    request.file = shell::WordText(words, 1);
    if (empty(request.file.c_str())) {
        errplog(10010, "ShellExecute(): no File Argument ! ");
        return -1;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    request.parameters = shell::WordText(words, 2);
    const std::string& verb = shell::WordText(words, 0);
    // Only the beginning has to fit, without regard to case, so "Explorer" becomes "explore".
    for (const char* known : kVerbs)
        if (strncasecmp(verb.c_str(), known, std::strlen(known)) == 0)
            request.verb = known;
    // An unknown verb is passed on as written when there are no parameters. With parameters it is
    // dropped, and the file is then started as a program.
    if (request.verb.empty() && empty(request.parameters.c_str()))
        request.verb = verb;
    request.directory = shell::WordText(words, 3);
    // "/tmp/" becomes "/tmp", while a root of one character such as "/" keeps its separator.
    if (request.directory.size() > 2 &&
        (request.directory.back() == '\\' || request.directory.back() == '/'))
        request.directory.pop_back();
    request.show = ShellExecShowState(shell::WordText(words, 4).c_str());
    request.trace = (session->GetTestMask() & 0x1) != 0;

    // Runs before either way is taken, because an opened document or a failed start records no new
    // process. Without it a later kill or wait could still reach the earlier one.
    if (LastCreatedProcess* last = session->GetLastCreatedProcess()) {
        last->Clear();
        last->ExportVariables();
    }
    const bool hasVerb = !empty(request.verb.c_str());
    // Parameters without a verb, or with "open", mean a program to start: "open", "view" and
    // "a.txt" as parameter starts view. With "print" or without parameters the file is a document,
    // unless IsProgram recognises it. That test comes last, as it may have to look at the file
    // itself.
    const bool document =
        (empty(request.parameters.c_str()) || (hasVerb && request.verb != "open")) &&
        !IsProgram(request.file);
    return document ? OpenDocument(*session, request) : StartProgram(*session, request);
}
