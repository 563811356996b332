/*
 * Sorts the words of the command line in one loop, then checks them against the command that was
 * found. Some options go straight into the result, others wait in locals until the command is
 * known, since an option may stand before it. The checks run in a fixed order, and the first that
 * fails ends the parse with its error text. The conversion to the server's code page comes last,
 * so error texts quote the words as they were typed.
 */
#include "client/client_options.h"

#include "platform/com/code_page.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <strings.h>

namespace {

struct CommandName {
    const char* name;
    ClientCommand command;
    std::size_t maxArguments; // select: folder and condition; call: function and argument
};

// Names match exactly, case included. The table holds only upper limits; missing arguments are
// found in each command's own branch. A drop takes any number of files after its folder, hence
// SIZE_MAX.
constexpr CommandName kCommands[] = {
    {"login", ClientCommand::kLogin, 0},           {"select", ClientCommand::kSelect, 2},
    {"passwd", ClientCommand::kPasswd, 0},         {"register", ClientCommand::kRegister, 0},
    {"unregister", ClientCommand::kUnregister, 0}, {"call", ClientCommand::kCall, 2},
    {"shell", ClientCommand::kShell, 1},           {"subst", ClientCommand::kSubst, 1},
    {"drop", ClientCommand::kDrop, SIZE_MAX},      {"jobserver", ClientCommand::kJobServer, 1},
};

// The mouse keys of "drop --keys" and their bits (Shift 4, Ctrl 8).
struct KeyName {
    const char* name;
    long bits;
};
// Only these spellings match: "ctrl+shift" gives 8 + 4 = 12, while "shift+ctrl" is refused.
constexpr KeyName kKeyNames[] = {{"ctrl", 8}, {"shift", 4}, {"ctrl+shift", 12}};

// The commands whose words are a function's argument or a shell line, taken as they are.
bool TakesWordsAsTheyAre(const std::optional<std::string>& command) {
    // Before the command is found this is false, so "--key 5 call F" sets the key. In "call F
    // --key 5" the last two words become arguments, three in all, and the call is refused as
    // having too many.
    return command && (*command == "call" || *command == "shell");
}

// A decimal number from 1 to LONG_MAX of a 32-bit long, digits only.
std::optional<long> PositiveNumber(std::string_view text) {
    // Ten characters are enough for 2147483647 and keep the sum below far from overflow. Leading
    // zeros count too, so "00000000020" is refused.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Ten digits can still be too large: "2147483648" passes the loop and is refused here, as is
    // "0".
    if (value < 1 || value > INT32_MAX)
        return std::nullopt;
    return static_cast<long>(value);
}

ParsedClientOptions Refuse(std::string error) {
    return {std::nullopt, std::move(error)};
}

std::string Quoted(std::string_view word) {
    return "\"" + std::string(word) + "\"";
}

// Whether the start-option word (quoted or not) hands the session a login token.
bool IsTokenOption(std::string_view word) {
    // One leading quote is enough to strip: only the start of the word is compared, so a closing
    // quote does not matter.
    if (!word.empty() && (word.front() == '"' || word.front() == '\''))
        word.remove_prefix(1);
    for (const std::string_view option : {"-autologin=", "-restart="}) {
        // The length test comes first because a view need not end in a null character. Case is
        // ignored, so "-AutoLogin=x" counts as well.
        if (word.size() >= option.size() &&
            strncasecmp(word.data(), option.data(), option.size()) == 0)
            return true;
    }
    return false;
}

// The texts that go to the server, from the terminal's UTF-8 into the server's code page 1252.
void ToServerCodePage(ClientOptions& options) {
    // Must run once only: a second pass would read text already in code page 1252 as UTF-8.
    // Optional texts that are not set stay unset.
    for (std::string* text : {&options.folder, &options.function, &options.text,
                              &options.dragFolder, &options.jobTypeKeys})
        *text = platform::com::Utf8ToAnsi(*text);
    for (std::optional<std::string>* text :
         {&options.user, &options.condition, &options.key, &options.argument, &options.dropOn})
        if (*text)
            **text = platform::com::Utf8ToAnsi(**text);
}

} // namespace

ParsedClientOptions ParseClientOptions(const std::vector<std::string>& words) {
    ClientOptions options;
    std::optional<std::string> commandWord;
    std::vector<std::string> arguments;
    bool help = false;
    std::optional<std::string> limitText;
    std::optional<std::string> substFolder;
    std::optional<std::string> where;
    std::optional<std::string> keysText;
    bool mail = false;
    std::optional<std::string> dragFolder;

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Tested before the words of call and shell are taken, so "--" ends their arguments too.
        // It is not seen here when it is the value of an option, as in "--user --".
        if (word == "--") {
            options.startOptions.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                        words.end());
            for (const std::string& option : options.startOptions) {
                // The error text leaves the word out, so the token is not repeated on the
                // terminal.
                if (IsTokenOption(option))
                    return Refuse("no login token among the start options: set VANTREL_AUTOLOGIN "
                                  "or VANTREL_RESTART to the token");
            }
            break;
        }
        // Has to come before the option tests, or a function's argument such as "--help" would be
        // taken for the client's own option.
        if (TakesWordsAsTheyAre(commandWord)) {
            arguments.push_back(word);
        } else if (word == "--help") {
            help = true;
        } else if (word == "--password-stdin") {
            options.passwordStdin = true;
        } else if (word == "--auto") {
            options.autoLogin = true;
        } else if (word == "--mail") {
            mail = true;
        } else if (word == "--dbspec") {
            options.dbspec = true;
        } else if (word == "--until-idle") {
            options.untilIdle = true;
        } else if (word == "--user" || word == "--dir" || word == "--module" || word == "--limit" ||
                   word == "--key" || word == "--folder" || word == "--where" || word == "--on" ||
                   word == "--keys" || word == "--mail-text" || word == "--selection") {
            if (i + 1 >= words.size())
                return Refuse(word + " needs a value");
            // The next word is the value whatever it looks like: "--user --auto" names a user
            // "--auto". When an option is repeated, its last value wins.
            const std::string& value = words[++i];
            if (value.empty())
                return Refuse(word + " needs a value");
            if (word == "--user")
                options.user = value;
            else if (word == "--dir")
                options.dir = value;
            else if (word == "--module")
                options.module = value;
            else if (word == "--key")
                options.key = value;
            else if (word == "--folder")
                substFolder = value;
            else if (word == "--where")
                where = value;
            else if (word == "--on")
                options.dropOn = value;
            else if (word == "--keys")
                keysText = value;
            else if (word == "--mail-text")
                options.mailText = value;
            else if (word == "--selection")
                dragFolder = value;
            else
                limitText = value;
        } else if (word.size() > 1 && word[0] == '-') {
            // A single "-" is no option and goes on as the command or an argument.
            return Refuse("unknown option " + Quoted(word));
        } else if (!commandWord) {
            commandWord = word;
        } else {
            arguments.push_back(word);
        }
    }

    // Help wins over a missing command and over all checks below, but not over a word the loop has
    // already refused.
    if (help) {
        options.command = ClientCommand::kHelp;
        return {options, {}};
    }
    if (!commandWord)
        return Refuse("no command given");
    const CommandName* found = nullptr;
    for (const CommandName& command : kCommands) {
        if (*commandWord == command.name)
            found = &command;
    }
    if (found == nullptr)
        return Refuse("unknown command " + Quoted(*commandWord));
    options.command = found->command;
    // The text quotes the last argument, not the first surplus one: "select A b c d" names "d".
    if (arguments.size() > found->maxArguments)
        return Refuse("too many arguments for " + *commandWord + ": " + Quoted(arguments.back()));

    if (options.command == ClientCommand::kSelect) {
        if (arguments.empty() || arguments[0].empty())
            return Refuse("select needs a folder");
        options.folder = arguments[0];
        if (arguments.size() > 1)
            options.condition = arguments[1];
        // Without --limit the default of 20 from the header stays.
        if (limitText) {
            const std::optional<long> limit = PositiveNumber(*limitText);
            if (!limit)
                return Refuse("--limit needs a positive number, not " + Quoted(*limitText));
            options.limit = *limit;
        }
    } else if (limitText) {
        return Refuse("--limit belongs to select");
    }
    if (options.command == ClientCommand::kCall) {
        if (arguments.empty() || arguments[0].empty())
            return Refuse("call needs a function name");
        options.function = arguments[0];
        if (arguments.size() > 1)
            options.argument = arguments[1];
    } else if (options.command == ClientCommand::kShell) {
        // The line is optional and must be a single word to the parser: "shell a b" has one
        // argument too many, so a line with blanks has to be quoted.
        if (!arguments.empty())
            options.argument = arguments[0];
    }
    if (options.command == ClientCommand::kJobServer) {
        if (arguments.empty() || arguments[0].empty())
            return Refuse("jobserver needs the job-type keys");
        options.jobTypeKeys = arguments[0];
    } else if (options.untilIdle) {
        return Refuse("--until-idle belongs to jobserver");
    }
    if (options.key && options.command != ClientCommand::kCall &&
        options.command != ClientCommand::kShell)
        return Refuse("--key belongs to call and shell");
    if (options.command == ClientCommand::kSubst) {
        // Only a missing text is refused; an empty one is accepted and substituted as it is.
        if (arguments.empty())
            return Refuse("subst needs a text");
        if (where && !substFolder)
            return Refuse("--where needs --folder");
        if (options.dbspec && !substFolder)
            return Refuse("--dbspec needs --folder");
        options.text = arguments[0];
        options.folder = substFolder.value_or("");
        // Stays unset when no --where was given.
        options.condition = where;
    } else if (substFolder || (where && options.command != ClientCommand::kDrop) ||
               options.dbspec) {
        // Names one misplaced option even if there are several, in the order --folder, --dbspec,
        // --where. A --where given with drop is left to the drop branch, which needs it for a
        // dragged selection.
        return Refuse(std::string(substFolder      ? "--folder"
                                  : options.dbspec ? "--dbspec"
                                                   : "--where") +
                      " belongs to subst");
    }
    if (options.command == ClientCommand::kDrop) {
        if (arguments.empty() || arguments[0].empty())
            return Refuse("drop needs a folder");
        options.folder = arguments[0];
        // The first argument is the target folder and the rest are files; the test above makes
        // sure that there is a first one.
        options.dropFiles.assign(arguments.begin() + 1, arguments.end());
        if (keysText) {
            const KeyName* key = nullptr;
            for (const KeyName& known : kKeyNames) {
                if (*keysText == known.name)
                    key = &known;
            }
            if (key == nullptr)
                return Refuse("--keys takes ctrl, shift or ctrl+shift, not " + Quoted(*keysText));
            options.keyState = key->bits;
        }
        // The order of these branches settles the source. "drop F --selection G --where C" gives
        // kSelection with G and the condition C. "drop F a.txt" passes every branch and keeps the
        // default kFiles. Since --where is tested before --mail, the two together are refused.
        if (dragFolder) {
            if (mail || options.mailText || !options.dropFiles.empty())
                return Refuse("--selection drags a selection: no files go with it");
            options.dropSource = DropSource::kSelection;
            options.dragFolder = *dragFolder;
            options.condition = where;
        } else if (where) {
            return Refuse("--where needs --selection");
        } else if (mail) {
            if (options.dropFiles.empty())
                return Refuse("drop --mail needs a message file");
            options.dropSource = DropSource::kMail;
        } else if (options.mailText) {
            return Refuse("--mail-text needs --mail");
        } else if (options.dropFiles.empty()) {
            return Refuse("drop needs a source: files, --mail or --selection");
        }
    } else if (options.dropOn || keysText || mail || options.mailText || dragFolder) {
        return Refuse("--on, --keys, --mail, --mail-text and --selection belong to drop");
    }
    if (options.autoLogin && options.passwordStdin)
        return Refuse("--auto sends no password: it does not go with --password-stdin");
    if (options.autoLogin && options.command == ClientCommand::kPasswd)
        return Refuse("passwd needs the password: it does not go with --auto");
    // Reached only when every check has passed; help returns earlier, with its texts unconverted.
    ToServerCodePage(options);
    return {options, {}};
}
