// "___WriteRegistry": one value of an existing registry key.
#include "functions/builtins/write_registry_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "platform/os/registry.h"
#include "script/vtl_db_wd.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int kLogCode = 1234;

struct Root {
    const char* name;
    HKEY key;
};

// The roots a script may write below, compared exactly.
HKEY RootOf(const char* name) {
    const Root kRoots[] = {
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    };
    for (const Root& root : kRoots)
        if (std::strcmp(root.name, name) == 0)
            return root.key;
    return nullptr;
}

// Closes the opened key on every way out.
class OpenKey {
public:
    ~OpenKey() {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    PHKEY operator&() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

int CWriteRegistry_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kBadArgument = -1;
    constexpr int kNoKeyOrType = -2;
    constexpr int kValueFailed = -3;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || empty(argument))
        return kBadArgument;
    CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, argument)));
    if (empty(substituted.get())) {
        errplog(kLogCode, "Empty in ___WriteRegistry");
        return kBadArgument;
    }
    char* cursor = substituted.get();
    const char* root = getnextarg(&cursor);
    const char* key = getnextarg(&cursor);
    const char* name = getnextarg(&cursor);
    const char* value = getnextarg(&cursor);
    if (empty(root)) {
        errplog(kLogCode, "Empty 1st Argument in ___WriteRegistry");
        return kBadArgument;
    }
    if (empty(key)) {
        errplog(kLogCode, "Empty 2nd Argument in ___WriteRegistry");
        return kBadArgument;
    }
    // The value name may be empty: the key's default value.
    if (name == nullptr || empty(value)) {
        errplog(kLogCode, "Empty 4th Argument in ___WriteRegistry");
        return kBadArgument;
    }
    const HKEY rootKey = RootOf(root);
    if (rootKey == nullptr) {
        errplog(kLogCode, "Invalid 1st Argument in ___WriteRegistry. %s", root);
        return kBadArgument;
    }
    OpenKey opened;
    if (RegOpenKeyExA(rootKey, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &opened) != ERROR_SUCCESS) {
        errplog(kLogCode, "___WriteRegistry Cannot open key  %s %s", root, key);
        return kNoKeyOrType;
    }
    DWORD type = REG_SZ;
    const LSTATUS queried = RegQueryValueExA(opened.get(), name, nullptr, &type, nullptr, nullptr);
    if (queried == ERROR_FILE_NOT_FOUND) {
        // A new value is a text.
        type = REG_SZ;
    } else if (queried != ERROR_SUCCESS) {
        errplog(kLogCode, "___WriteRegistry Cannot open Value  %s %s %s", root, key, name);
        return kValueFailed;
    }
    LSTATUS written = ERROR_SUCCESS;
    if (type == REG_DWORD) {
        // A number beyond 32 bits is refused rather than written as its low bits.
        std::uint32_t number = 0;
        if (!word32_from_text(value, number)) {
            errplog(kLogCode, "Invalid 4th Argument in ___WriteRegistry. %s", value);
            return kBadArgument;
        }
        written = RegSetValueExA(opened.get(), name, 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else if (type == REG_SZ) {
        written =
            RegSetValueExA(opened.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           static_cast<DWORD>(std::strlen(value) + 1));
    } else {
        errplog(kLogCode, "___WriteRegistry Invalid value type %s %s %s", root, key, name);
        return kNoKeyOrType;
    }
    if (written != ERROR_SUCCESS) {
        errplog(kLogCode, "___WriteRegistry Cannot write Value  %s %s %s", root, key, name);
        return kValueFailed;
    }
    return 0;
}
