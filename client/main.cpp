// The console client "vantrel": runs what the user asks of the server module.

#include "client/client_session.h"
#include "client/demo.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vantrel demo\n"
                         "  demo   run the demonstration session in the current directory\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    // The client asks its user only at a terminal; the demonstration runs on its defaults.
    const bool demo = std::strcmp(argv[1], "demo") == 0;
    InitClientInteraction(!demo && isatty(STDIN_FILENO));
    if (demo)
        return RunDemo();
    return Usage();
}
