#include "platform/os/debug_output.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

void OutputDebugStringA(const char* text) {
    const char* wanted = std::getenv("VANTREL_DEBUG_OUTPUT");
    if (!text || !wanted || !*wanted)
        return;
    const size_t length = std::strlen(text);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(STDERR_FILENO, text + done, length - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}
