#pragma once
// The registry's tree in memory and its file form. Each line of the file is the header
// "VANTREL-REGISTRY 1", a key "K <root>\<key>\..." (parents before children, subkeys in the order
// they were made) or a value of the key above it "V <type> <name> x<hex bytes>" ("@" for the
// default value); names are written with %XX for "%", "@", blanks, control and non-ASCII bytes.
// No state and no locks: the caller guards the tree it passes.

#include "platform/com/win_types.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

struct RegistryValue {
    std::string name; // empty: the default value
    DWORD type = 0;
    std::string data;
};

struct RegistryKey {
    std::string name;
    std::vector<RegistryValue> values;
    std::vector<std::unique_ptr<RegistryKey>> subkeys; // in the order they were made

    RegistryKey* FindSubkey(std::string_view subkeyName) const;
    RegistryValue* FindValue(std::string_view valueName);
};

// The three roots, in the order of their handles' values.
struct RegistryTree {
    static constexpr std::array<const char*, 3> kRootNames = {
        "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
    std::array<RegistryKey, 3> roots;
};

// Registry names compare without regard to ASCII case.
bool RegistryNamesEqual(std::string_view a, std::string_view b);

std::string FormatRegistry(const RegistryTree& tree);
// The tree the text describes; none when the text is not in the file form. An empty text is an
// empty tree.
std::optional<RegistryTree> ParseRegistry(std::string_view text);

} // namespace platform::os
