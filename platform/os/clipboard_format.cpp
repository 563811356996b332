#include "platform/os/clipboard_format.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

std::string Upper(const char* name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

struct FormatTable {
    std::mutex lock;
    std::map<std::string, UINT> ids; // by upper-cased name
    std::vector<std::string> names;  // by id - kFirstRegistered
};

FormatTable& Table() {
    static FormatTable table;
    return table;
}

} // namespace

UINT RegisterClipboardFormat(LPCSTR name) {
    if (name == nullptr || *name == '\0')
        return 0;
    FormatTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    std::string key = Upper(name);
    if (const auto found = table.ids.find(key); found != table.ids.end())
        return found->second;
    const UINT id = kFirstRegistered + static_cast<UINT>(table.names.size());
    if (id > kLastRegistered)
        return 0;
    table.names.emplace_back(name);
    table.ids.emplace(std::move(key), id);
    return id;
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
    if (buffer == nullptr || size < 1)
        return 0;
    *buffer = '\0';
    FormatTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (format < kFirstRegistered || format - kFirstRegistered >= table.names.size())
        return 0;
    const std::string& name = table.names[format - kFirstRegistered];
    const size_t copied = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}
