#include "script/account_name.h"

#include "platform/os/account_name.h"
#include "platform/os/computer_name.h"

int getaccountname(std::string& user, std::string& domain) {
    std::string account;
    if (!platform::os::EffectiveAccountName(account))
        return -1;
    std::string computer = platform::os::ComputerName();
    if (computer.empty())
        return -1;
    user = std::move(account);
    domain = std::move(computer);
    return 0;
}
