/*
 * Prints the client's usage text on standard output and reports success. The whole text is one
 * constant written by one call, so nothing is put together at run time, and the command needs no
 * options, no login and no server module. The text states by hand what other code decides, such as
 * option names, defaults, limits and exit statuses, so a change to one of those does not reach the
 * help by itself.
 */
#include "client/commands.h"

#include "client/exit_status.h"

#include <cstdio>

namespace {

// A raw string literal: quotes, line breaks and the backslash in the last lines stand as they are,
// without escapes. It ends at the first closing parenthesis directly followed by a double quote,
// so the text must not hold that pair. The token #(AutologinID), for example, would end the
// literal early if it were put in quotes. The text begins right behind the opening parenthesis,
// which keeps an empty line off the top. The exit statuses stand in two columns, 0 to 5 on the
// left and 6 to 11 on the right, so a longer entry on the left pushes its neighbour out of line.
constexpr const char* kHelp =
    R"(usage: vantrel [options] <command> [-- <start options>]
       vantrel [options] subst [--folder <folder> [--where <condition>] [--dbspec]] <text>

commands:
  login                                 log in and show the user, the groups, the database
                                        and the module's version
  select <folder> [<condition>] [--limit N]
                                        list the first N records (default 20) of the folder
                                        that meet the condition (aligned at a terminal, else
                                        tab-separated), then how many of how many were listed
  passwd                                log in and change the password (asked twice)
  call <function> [<argument>]          log in, call the function with the argument, then
                                        show "<function> -> <result>" and "Errorlevel=<value>"
  shell [<line>]                        the same with ___Shell and the line (without one,
                                        ___Shell asks for it)
  subst [--folder F [--where C] [--dbspec]] <text>
                                        print the text substituted by the session, by the
                                        folder F, or by the first of F's records that meet
                                        the condition C, pass after pass until no @, $ or #
                                        is left ("vantrel: marks left unresolved" when one
                                        stays); --dbspec: F's database-specific tokens first
  drop <folder> [--on C] [--keys K] <source>
                                        drop on the folder as a desktop drop does: show the
                                        effect the folder allows (keys K: ctrl, shift or
                                        ctrl+shift) and, when it is not 0, drop with it on the
                                        first record that meets C (else on no record). The
                                        source: <file>... (a file list); --mail [--mail-text T]
                                        <file>... (mail messages, T the mail program's text);
                                        --selection F [--where C2] (F's records that meet C2,
                                        dragged in this session)
  jobserver [--until-idle] <keys>       log in as job server and work off the waiting jobs of
                                        the job types whose keys are listed (decimal keys
                                        separated by commas), printing "[jobserver] <status>",
                                        until Ctrl-C or SIGTERM (--until-idle: until no job of
                                        those types waits); a refused start ends with status 8
  register, unregister                  register the module, or remove its registration
  demo                                  run the demonstration session in this directory (one
                                        that holds an earlier run's files: status 8; a step
                                        that failed: status 8 at the end)
  --help                                show this text

options:
  --user NAME        the user (else VANTREL_USER, else asked at the terminal)
  --password-stdin   read the password from the first line of standard input (passwd: the
                     new one from the next two lines); without it the password is asked
                     without echo at a terminal, else taken from VANTREL_PASSWORD.
                     No option takes the password itself.
  --auto             log in without password (automatic login of the account), as --user,
                     VANTREL_USER or the process's account name
  --dir FOLDER       work in the installation folder (vantrel.ini, vantrel.key)
  --module FILE      the server module (else VANTREL_MODULE, else the registered one, else
                     libvantrel.so beside the program or in its parent folder)
  --key QELKEY       call, shell: the element's key, handed to the call with the function
  -- WORDS           the words after "--" are the session's start options; a login token
                     ("-autologin=", "-restart=") is refused there (status 2)

login tokens come in the environment, which the client clears before it loads the module:
  VANTREL_AUTOLOGIN  a token of #(AutologinID) (valid for 2 minutes): logs its user in without
                     a password (sent as -autologin=<token> with an empty password)
  VANTREL_RESTART    a restart token: logs its user in once, with -JOBSERVER=START among the
                     start options (sent as -restart=<token> with the automatic-login marker)

The words after call and shell (up to "--") are taken as they are, even when they begin
with "-": the options of these commands stand before them.

exit statuses (call and shell: 0 once the call was made, whatever the function answered):
  0  done                        6  the module cannot be loaded or used
  1  login refused               7  the folder or the selection failed
  2  usage                       8  any other failure
  3  no database (vantrel.ini)   9  call: no function of that name
  4  account expired            10  passwd: the new password is not taken (the two differ,
  5  configuration or user          it is empty, longer than 31 characters, or it holds a
     profile missing                character outside code page 1252)
                                11  a folder the system cannot name: the program's, the
                                    module's or the working folder holds a character
                                    outside code page 1252, "?" or "\" in its name
)";

} // namespace

// Takes no options because the text is the same for every call: it is neither wrapped to the width
// of the terminal nor shortened when the output is piped. The exit statuses in the text are plain
// digits, while the commands return named constants from client/exit_status.h; whoever renumbers a
// constant has to edit the table as well.
int RunHelp() {
    // fputs adds no line break, so the one before the end of the literal finishes the last line;
    // puts would leave an empty line after it. The text is not a format string either, so a
    // percent sign could be added to it without doubling.
    std::fputs(kHelp, stdout);
    // The result of the write is not looked at: the status is the same when standard output takes
    // nothing.
    return kExitDone;
}
