#include "script/account_name.h"

#include "platform/os/account_name.h"
#include "platform/os/computer_name.h"

#include <vector>

int getaccountname(std::string& user, std::string& domain) {
    std::string account;
    if (!platform::os::EffectiveAccountName(account))
        return -1;
    DWORD size = 0;
    GetComputerNameA(nullptr, &size); // asks for the room the name needs
    std::vector<char> computer(size > 0 ? size : 1);
    size = static_cast<DWORD>(computer.size());
    if (!GetComputerNameA(computer.data(), &size))
        return -1;
    user = std::move(account);
    domain.assign(computer.data(), size);
    return 0;
}
