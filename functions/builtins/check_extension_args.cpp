/*
 * Walks the argument once without copying it, a null one being read as empty. Both switches start
 * on and a word can only turn one off, so order and repetition do not matter: "NoAcm noupdate"
 * clears both.
 */
#include "functions/builtins/check_extension_args.h"

#include "base/text_scan.h"

#include <cstring>
#include <strings.h>

namespace builtins {

CheckExtensionArgs ParseCheckExtensionArgs(const char* argument) {
    CheckExtensionArgs args;
    const char* p = skipspace(argument != nullptr ? argument : "");
    while (*p != '\0') {
        const char* end = p;
        while (*end != '\0' && std::strchr(" \t\n\v\f\r", *end) == nullptr)
            ++end;
        const std::size_t length = static_cast<std::size_t>(end - p);
        if (length >= 8 && strncasecmp(p, "noupdate", 8) == 0)
            args.update = false;
        else if (length >= 5 && strncasecmp(p, "noacm", 5) == 0)
            args.notify = false;
        p = skipspace(end);
    }
    return args;
}

} // namespace builtins
