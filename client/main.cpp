// The console client "vantrel": runs what the user asks of the server module.

#include "client/demo.h"

#include <cstdio>
#include <cstring>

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
    if (std::strcmp(argv[1], "demo") == 0)
        return RunDemo();
    return Usage();
}
