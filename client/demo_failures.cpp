#include "client/demo_failures.h"

#include "client/terminal.h"

namespace {

int failures = 0;

} // namespace

void PrintDemoFailure(std::string_view ansi) {
    ++failures;
    PrintLine(ansi);
}

int DemoFailureCount() {
    return failures;
}
