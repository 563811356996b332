#include "platform/os/registry_tree.h"

#include <cstdlib>

namespace platform::os {
namespace {

constexpr std::string_view kHeader = "VANTREL-REGISTRY 1";
constexpr char kHexDigits[] = "0123456789ABCDEF";

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool NeedsEscape(unsigned char c) {
    return c <= ' ' || c >= 0x7F || c == '%' || c == '@';
}

void AppendEscaped(std::string& out, std::string_view name) {
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (NeedsEscape(u)) {
            out += '%';
            out += kHexDigits[u >> 4];
            out += kHexDigits[u & 15];
        } else {
            out += c;
        }
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

void FormatKey(std::string& out, const std::string& path, const RegistryKey& key) {
    out += "K ";
    AppendEscaped(out, path);
    out += '\n';
    for (const RegistryValue& value : key.values) {
        out += "V " + std::to_string(value.type) + ' ';
        if (value.name.empty())
            out += '@';
        else
            AppendEscaped(out, value.name);
        out += " x";
        for (const char c : value.data) {
            const auto u = static_cast<unsigned char>(c);
            out += kHexDigits[u >> 4];
            out += kHexDigits[u & 15];
        }
        out += '\n';
    }
    for (const auto& subkey : key.subkeys)
        FormatKey(out, path + '\\' + subkey->name, *subkey);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The key a "K" line names, made with every missing key on its way; null for a bad path.
RegistryKey* KeyOfPath(RegistryTree& tree, std::string_view escapedPath) {
    const std::optional<std::string> path = Unescape(escapedPath);
    if (!path)
        return nullptr;
    const std::vector<std::string_view> names = Split(*path, '\\');
    RegistryKey* key = nullptr;
    for (std::size_t r = 0; r < tree.roots.size(); ++r) {
        if (names[0] == RegistryTree::kRootNames[r])
            key = &tree.roots[r];
    }
    for (std::size_t i = 1; key && i < names.size(); ++i) {
        if (names[i].empty())
            return nullptr;
        RegistryKey* next = key->FindSubkey(names[i]);
        if (!next) {
            key->subkeys.push_back(std::make_unique<RegistryKey>());
            next = key->subkeys.back().get();
            next->name = std::string(names[i]);
        }
        key = next;
    }
    return key;
}

bool ParseValue(RegistryKey& key, std::string_view line) {
    const std::vector<std::string_view> fields = Split(line, ' ');
    if (fields.size() != 4 || fields[1].empty() || !fields[3].starts_with('x'))
        return false;
    char* end = nullptr;
    const std::string typeText(fields[1]);
    const unsigned long type = std::strtoul(typeText.c_str(), &end, 10);
    std::optional<std::string> name =
        fields[2] == "@" ? std::optional<std::string>("") : Unescape(fields[2]);
    std::optional<std::string> data = FromHex(fields[3].substr(1));
    if (*end != '\0' || type > 0xFFFFFFFFul || !name || !data || key.FindValue(*name))
        return false;
    key.values.push_back({std::move(*name), static_cast<DWORD>(type), std::move(*data)});
    return true;
}

} // namespace

bool RegistryNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

RegistryKey* RegistryKey::FindSubkey(std::string_view subkeyName) const {
    for (const auto& subkey : subkeys) {
        if (RegistryNamesEqual(subkey->name, subkeyName))
            return subkey.get();
    }
    return nullptr;
}

RegistryValue* RegistryKey::FindValue(std::string_view valueName) {
    for (RegistryValue& value : values) {
        if (RegistryNamesEqual(value.name, valueName))
            return &value;
    }
    return nullptr;
}

std::string FormatRegistry(const RegistryTree& tree) {
    std::string out(kHeader);
    out += '\n';
    for (std::size_t r = 0; r < tree.roots.size(); ++r)
        FormatKey(out, RegistryTree::kRootNames[r], tree.roots[r]);
    return out;
}

std::optional<RegistryTree> ParseRegistry(std::string_view text) {
    RegistryTree tree;
    if (text.empty())
        return tree;
    std::vector<std::string_view> lines = Split(text, '\n');
    if (lines.back().empty())
        lines.pop_back();
    if (lines.empty() || lines[0] != kHeader)
        return std::nullopt;
    RegistryKey* key = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.starts_with("K ")) {
            key = KeyOfPath(tree, line.substr(2));
            if (!key)
                return std::nullopt;
        } else if (!line.starts_with("V ") || !key || !ParseValue(*key, line)) {
            return std::nullopt;
        }
    }
    return tree;
}

} // namespace platform::os
