#pragma once
// Runs the console client program with a pseudo-terminal of the test as its standard input, as a
// user who types at it: the client then asks for the password without echo and reads its answers
// from the terminal. Standard output and error go to files, as RunClient catches them.

#include "client_program.h"

#include <string>
#include <vector>

namespace clienttest {

// The demo user's call of the client on the demo database (DemoDatabaseFolder): the installation
// folder and the user, then the arguments. Once the client asks for the password, the lines are
// typed (the password first), then the end of input (Ctrl-D).
ClientRun RunAsDemoTyping(const std::vector<std::string>& args,
                          const std::vector<std::string>& lines);

} // namespace clienttest
