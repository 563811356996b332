#include "script/module_option.h"

#include "platform/os/registry.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kVendorKey = "SOFTWARE\\Qel systems GmbH\\";
// The longest key path and subkey name the registry functions take.
constexpr std::size_t kMaxKeyPath = 259;
// The longest version text the result carries.
constexpr std::size_t kMaxVersionText = 17;

using Version = std::array<std::uint64_t, 3>;

bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The leading digits of a part; a number too large for 64 bits stays at the largest.
std::uint64_t part_number(std::string_view part) {
    std::uint64_t number = 0;
    for (const char c : part) {
        if (c < '0' || c > '9')
            break;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        number = number > (UINT64_MAX - digit) / 10 ? UINT64_MAX : number * 10 + digit;
    }
    return number;
}

Version version_of(std::string_view name) {
    Version version{};
    for (std::size_t part = 0; part < version.size(); ++part) {
        const std::size_t end = name.find_first_of(".,");
        version[part] = part_number(name.substr(0, end));
        if (end == std::string_view::npos)
            break;
        name.remove_prefix(end + 1);
    }
    return version;
}

} // namespace

std::string getModuleOption(const char* module) {
    const std::string path = std::string(kVendorKey) + (module != nullptr ? module : "");
    if (path.size() > kMaxKeyPath)
        return "0";
    // In the default registry view.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "0";
    Version best{};
    std::string bestName;
    for (DWORD index = 0;; ++index) {
        char name[kMaxKeyPath + 1];
        DWORD size = sizeof name;
        const LSTATUS status =
            RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        // A longer name is no version this scan can read.
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        const std::string_view version = trimmed(std::string_view(name, size));
        const Version number = version_of(version);
        if (number > best) {
            best = number;
            bestName = version.substr(0, kMaxVersionText);
        }
    }
    RegCloseKey(key);
    return "1," + bestName;
}
