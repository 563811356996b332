/*
 * Passes the environment's dump a list of names to hide, built once on the first call.
 */
#include "functions/builtins/session_env_dump.h"

#include "script/qelenv.h"

#include <string_view>
#include <vector>

void DumpSessionEnvironment(const QELENV& environment, FILE* stream) {
    static const std::vector<std::string_view> kHidden = {"USERPW"};
    environment.dump(stream, kHidden);
}
