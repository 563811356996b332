#include "script/registry_values.h"

#include "platform/os/process_environment.h"
#include "platform/os/registry.h"

#include <cstring>

namespace {

constexpr DWORD kBufferSize = 1024;

std::string ReadString(HKEY root, const char* keyPath, const char* valueName, REGSAM view,
                       bool* otherType) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return std::string();
    char data[kBufferSize];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    const LSTATUS status =
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    // A value that does not fit the buffer is not handed out in part.
    if (status != ERROR_SUCCESS)
        return std::string();
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        if (otherType != nullptr)
            *otherType = true;
        return std::string();
    }
    std::string text(data, strnlen(data, size));
    if (type == REG_EXPAND_SZ) {
        char expanded[kBufferSize];
        const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), expanded, sizeof expanded);
        if (needed != 0 && needed <= sizeof expanded)
            text = expanded;
    }
    return text;
}

} // namespace

std::string reg_hkcr_value(const char* keyPath, const char* valueName, bool* otherType) {
    return ReadString(HKEY_CLASSES_ROOT, keyPath, valueName, 0, otherType);
}

std::string reg_hkcu_value(const char* keyPath, const char* valueName, bool* otherType) {
    return ReadString(HKEY_CURRENT_USER, keyPath, valueName, 0, otherType);
}

std::string reg_hklm_view_value(const char* keyPath, const char* valueName, int view,
                                bool* otherType) {
    return ReadString(HKEY_LOCAL_MACHINE, keyPath, valueName,
                      view == 1 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY, otherType);
}

std::string reg_hklm_value(const char* keyPath, const char* valueName, bool* otherType) {
    std::string value = reg_hklm_view_value(keyPath, valueName, 1, otherType);
    return value.empty() ? reg_hklm_view_value(keyPath, valueName, 0, otherType) : value;
}
