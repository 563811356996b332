#include "platform/os/computer_name.h"

#include "platform/os/process_environment.h"

#include <climits>
#include <unistd.h>

namespace platform::os {

std::string ComputerName() {
    const std::optional<std::string> named = ProcessVariable("COMPUTERNAME");
    if (named && named->find_first_not_of(" \t") != std::string::npos)
        return *named;
    char host[HOST_NAME_MAX + 1] = {};
    return gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
}

} // namespace platform::os
