#include "platform/os/computer_name.h"

#include <climits>
#include <cstring>
#include <unistd.h>

BOOL GetComputerNameA(char* buffer, DWORD* size) {
    if (!size)
        return FALSE;
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return FALSE;
    const DWORD length = static_cast<DWORD>(std::strlen(name));
    if (!buffer || *size <= length) {
        *size = length + 1;
        return FALSE;
    }
    std::memcpy(buffer, name, length + 1);
    *size = length;
    return TRUE;
}
