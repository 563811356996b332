// The registration's keys and values, written and removed through the registry store.
#include "session/server_registration.h"

#include "platform/os/registry.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace session {

namespace {

// A creatable class as its registration names it.
struct ClassRegistration {
    const char* clsid;
    const char* description;
    const char* progId;
    const char* versionIndependentProgId;
    const char* threadingModel;
};

constexpr ClassRegistration kClasses[] = {
    {"{279CE5E6-CAF0-4A70-829F-BBC8AA108A1D}", "VantrelApplication Class",
     "VantrelSys.VantrelApplication.5", "VantrelSys.VantrelApplication", "Both"},
    {"{E97E496A-2FA0-48A0-8811-44B5C10741C5}", "VantrelHelper Class",
     "VantrelServer.VantrelHelper.1", "VantrelServer.VantrelHelper", "Apartment"},
};

constexpr const char* kLibId = "{B5A115FD-28AD-4F2F-B915-2E093DDFCF88}";
constexpr const char* kTypeLibVersion = "5.5";
constexpr const char* kTypeLibName = "VantrelServer Type Library";
// The type library's locale, 1033, in the hexadecimal of its key.
constexpr const char* kTypeLibLocale = "409";

HRESULT FromRegistryError(LSTATUS status) {
    return status == ERROR_SUCCESS
               ? S_OK
               : MakeHResult(0x80070000u | (static_cast<std::uint32_t>(status) & 0xFFFFu));
}

// Collects the first failure of a row of registry calls.
class Outcome {
public:
    void Add(LSTATUS status) {
        if (m_status == ERROR_SUCCESS)
            m_status = status;
    }
    LSTATUS Status() const { return m_status; }

private:
    LSTATUS m_status = ERROR_SUCCESS;
};

// Makes the key below HKEY_CLASSES_ROOT and sets its value name (null: the default value) to the
// text, when a text is given.
LSTATUS SetKey(const std::string& path, const char* valueName = nullptr,
               const char* text = nullptr) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    if (text != nullptr)
        status = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
    return status;
}

// Deletes the key below HKEY_CLASSES_ROOT with everything below it; a missing key is no failure.
LSTATUS DeleteTree(const std::string& path) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS)
        return status;
    for (;;) {
        char name[256];
        DWORD size = sizeof name;
        status = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS)
            break;
        status = DeleteTree(path + "\\" + name);
        if (status != ERROR_SUCCESS)
            break;
    }
    RegCloseKey(key);
    if (status != ERROR_NO_MORE_ITEMS && status != ERROR_SUCCESS)
        return status;
    status = RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// Whether the key below HKEY_CLASSES_ROOT exists and has no subkeys.
bool HasNoSubkeys(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char name[256];
    DWORD size = sizeof name;
    const bool none = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) ==
                      ERROR_NO_MORE_ITEMS;
    RegCloseKey(key);
    return none;
}

std::string ClassKey(const ClassRegistration& entry) {
    return std::string("CLSID\\") + entry.clsid;
}

std::string TypeLibKey() {
    return std::string("TypeLib\\") + kLibId;
}

void RegisterClass(const ClassRegistration& entry, const std::string& modulePath,
                   Outcome& outcome) {
    const std::string progId = entry.progId;
    outcome.Add(SetKey(progId, nullptr, entry.description));
    outcome.Add(SetKey(progId + "\\CLSID", nullptr, entry.clsid));
    const std::string independent = entry.versionIndependentProgId;
    outcome.Add(SetKey(independent, nullptr, entry.description));
    outcome.Add(SetKey(independent + "\\CLSID", nullptr, entry.clsid));
    outcome.Add(SetKey(independent + "\\CurVer", nullptr, entry.progId));
    // The class key is replaced whole, so nothing of an older registration stays below it.
    const std::string classKey = ClassKey(entry);
    outcome.Add(DeleteTree(classKey));
    outcome.Add(SetKey(classKey, nullptr, entry.description));
    outcome.Add(SetKey(classKey + "\\ProgID", nullptr, entry.progId));
    outcome.Add(SetKey(classKey + "\\VersionIndependentProgID", nullptr, independent.c_str()));
    outcome.Add(SetKey(classKey + "\\Programmable"));
    outcome.Add(SetKey(classKey + "\\InprocServer32", nullptr, modulePath.c_str()));
    outcome.Add(SetKey(classKey + "\\InprocServer32", "ThreadingModel", entry.threadingModel));
    outcome.Add(SetKey(classKey + "\\TypeLib", nullptr, kLibId));
}

void RegisterTypeLib(const std::string& modulePath, Outcome& outcome) {
    const std::string version = TypeLibKey() + "\\" + kTypeLibVersion;
    const std::string folder = std::filesystem::path(modulePath).parent_path().string();
    outcome.Add(SetKey(version, nullptr, kTypeLibName));
    outcome.Add(SetKey(version + "\\" + kTypeLibLocale + "\\win32", nullptr, modulePath.c_str()));
    outcome.Add(SetKey(version + "\\FLAGS", nullptr, "0"));
    outcome.Add(SetKey(version + "\\HELPDIR", nullptr, folder.c_str()));
}

} // namespace

// Each is one change of the registry file: saved whole, or (on any failure) not at all.
HRESULT RegisterServer(const std::string& modulePath) {
    return FromRegistryError(platform::os::ApplyRegistryChanges([&modulePath] {
        Outcome outcome;
        for (const ClassRegistration& entry : kClasses)
            RegisterClass(entry, modulePath, outcome);
        RegisterTypeLib(modulePath, outcome);
        return outcome.Status();
    }));
}

HRESULT UnregisterServer() {
    return FromRegistryError(platform::os::ApplyRegistryChanges([] {
        Outcome outcome;
        for (const ClassRegistration& entry : kClasses) {
            outcome.Add(DeleteTree(entry.progId));
            outcome.Add(DeleteTree(entry.versionIndependentProgId));
            outcome.Add(DeleteTree(ClassKey(entry)));
        }
        outcome.Add(DeleteTree(TypeLibKey() + "\\" + kTypeLibVersion));
        // Other versions of the library may be registered under the same LIBID.
        if (HasNoSubkeys(TypeLibKey()))
            outcome.Add(DeleteTree(TypeLibKey()));
        return outcome.Status();
    }));
}

} // namespace session
