/*
 * Picks the file of the server module from a chain of sources, opens it and resolves its entry
 * points into function pointers. The path runs one way: Find yields only a name, Load turns that
 * name into an object that owns the dlopen handle, and the destructor gives the handle up. An
 * object reaches the caller only when every export was found, so the forwarding calls of the class
 * need no null checks. Finding touches no module code, which lets a caller check the path before
 * loading.
 */
#include "client/module_loader.h"

#include "interfaces/vantrel_application_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/guid.h"
#include "platform/os/registry.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kModuleName = "libvantrel.so";

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registration writes it.
std::string ClassIdText(const CLSID& id) {
    // The text takes 38 characters, 36 for digits and hyphens plus two braces, so with its
    // terminator it fills 39 of the 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                  id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

// The default value of HKEY_CLASSES_ROOT\CLSID\{VantrelApplication}\InprocServer32; empty when
// it is not registered.
std::string RegisteredModule() {
    const std::string path = "CLSID\\" + ClassIdText(CLSID_VantrelApplication) + "\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    char data[4096] = {};
    // One byte is held back because a registry string may be stored without its terminator; the
    // zeroed last byte then still ends the text.
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return data;
}

std::string Absolute(const std::string& file) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(file, error);
    // When no absolute path can be formed, the name goes on as given and any trouble shows up at
    // loading.
    return error ? file : path.string();
}

} // namespace

std::string ServerModule::Find(const std::optional<std::string>& given) {
    // An explicit choice is not tested for existence and never falls through to the next source.
    // It has to be absolute because LoadServerModule changes the working folder between Find and
    // Load, and because dlopen searches the library path for a name without a slash.
    if (given)
        return Absolute(*given);
    // A variable that is set but empty counts as not set.
    if (const char* variable = std::getenv("VANTREL_MODULE"); variable != nullptr && *variable)
        return Absolute(variable);
    // The registration names the module as the system does (code page 1252).
    if (std::string registered = RegisteredModule(); !registered.empty())
        return platform::com::AnsiToUtf8(registered);
    std::error_code error;
    // For a program at /opt/v/bin/vantrel the candidates are /opt/v/bin/libvantrel.so and then
    // /opt/v/libvantrel.so.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path beside = program.parent_path() / kModuleName;
    const std::filesystem::path above = program.parent_path().parent_path() / kModuleName;
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(above, error))
        return above.string();
    return beside.string();
}

std::unique_ptr<ServerModule> ServerModule::Load(const std::string& file, std::string& error) {
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the module's symbols out of later symbol lookups by other libraries.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : file + ": cannot be loaded";
        return nullptr;
    }
    // From here the object owns the handle, so an early return closes the library through the
    // destructor.
    std::unique_ptr<ServerModule> module(new ServerModule(handle));
    const struct {
        const char* name;
        void** address;
    } kExports[] = {
        {"DllGetClassObject", reinterpret_cast<void**>(&module->m_getClassObject)},
        {"DllCanUnloadNow", reinterpret_cast<void**>(&module->m_canUnloadNow)},
        {"DllRegisterServer", reinterpret_cast<void**>(&module->m_registerServer)},
        {"DllUnregisterServer", reinterpret_cast<void**>(&module->m_unregisterServer)},
        {"VantrelRegisterHandle", reinterpret_cast<void**>(&module->m_registerHandle)},
        {"VantrelRevokeHandle", reinterpret_cast<void**>(&module->m_revokeHandle)},
    };
    for (const auto& entry : kExports) {
        *entry.address = dlsym(handle, entry.name);
        if (*entry.address == nullptr) {
            error = file + " has no export " + entry.name;
            // DllCanUnloadNow may already be resolved when a later export is missing; clearing it
            // makes the destructor close the library without asking.
            module->m_canUnloadNow = nullptr; // closed as it is
            return nullptr;
        }
    }
    return module;
}

ServerModule::~ServerModule() {
    // Any answer but S_OK leaves the library mapped for the rest of the process, since code or
    // objects in it may still be in use.
    if (m_canUnloadNow == nullptr || m_canUnloadNow() == S_OK)
        dlclose(m_handle);
}
