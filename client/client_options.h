#pragma once
// The console client's command line: "vantrel [options] <command> [arguments] [-- start
// options]". The parser reads only the words it is given (no environment, no files); a word it
// does not know, a missing or surplus argument or a bad value gives an error text instead. The
// words after "call" and "shell" are taken as they are, even when they begin with "-": their
// options stand before the command. A login token among the start options ("-autologin=" or
// "-restart=") is refused: tokens come in the environment, where no process list shows them.
// The words are UTF-8, as a terminal sends them; the texts that go to the server (user, folders,
// conditions, function, argument, key, text, job-type keys) come out in the server's code page
// 1252, while paths (--dir, --module, the files of a drop) and the start options stay as given.

#include <optional>
#include <string>
#include <vector>

enum class ClientCommand {
    kHelp,
    kLogin,
    kSelect,
    kPasswd,
    kRegister,
    kUnregister,
    kCall,
    kShell,
    kSubst,
    kDrop,
    kJobServer
};

// Where the data of a drop comes from: files of a shell file list, messages of the mail program,
// or a selection dragged in the same process.
enum class DropSource { kFiles, kMail, kSelection };

struct ClientOptions {
    ClientCommand command = ClientCommand::kHelp;
    std::optional<std::string> user;       // --user NAME
    std::optional<std::string> dir;        // --dir FOLDER: the installation folder
    std::optional<std::string> module;     // --module FILE
    bool passwordStdin = false;            // --password-stdin: the password is the first input line
    bool autoLogin = false;                // --auto: the login marker instead of a password
    std::string folder;                    // select, subst --folder: the folder (subst: or none)
    std::optional<std::string> condition;  // select, subst --where: the condition added with And
    bool dbspec = false;                   // subst --dbspec: the folder's database tokens first
    long limit = 20;                       // select --limit N: records listed, at least 1
    std::optional<std::string> key;        // call, shell --key QELKEY: the element's key
    std::string function;                  // call: the function
    std::optional<std::string> argument;   // call: the argument; shell: the line
    std::string text;                      // subst: the text substituted
    std::vector<std::string> startOptions; // the words after "--"
    // drop: the folder is the target, condition the --where of a dragged selection.
    DropSource dropSource = DropSource::kFiles;
    std::vector<std::string> dropFiles;  // drop: the files, or with --mail the messages
    std::optional<std::string> mailText; // drop --mail-text FILE: the mail program's text
    std::string dragFolder;              // drop --selection F: the folder dragged from
    std::optional<std::string> dropOn;   // drop --on C: the record the drop lands on
    long keyState = 0;                   // drop --keys: the mouse-key bits held
    std::string jobTypeKeys;             // jobserver: the job-type key list
    bool untilIdle = false;              // jobserver --until-idle
};

struct ParsedClientOptions {
    std::optional<ClientOptions> options; // set when the words make a valid call
    std::string error;                    // else why they do not (UTF-8, the words as given)
};

// Parses the words after the program name.
ParsedClientOptions ParseClientOptions(const std::vector<std::string>& words);
