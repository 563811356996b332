#include "base/dir_scan.h"

#include "base/text_scan.h"
#include "platform/os/file_find.h"
#include "platform/os/native_path.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kMagic[4] = {'D', 'I', 'R', '\0'};

} // namespace

struct DirScan {
    char magic[4];
    std::string pattern;
    int mode = 1;
    bool fresh = true;
    std::vector<platform::os::FileData> entries; // the entries of the mode, in scan order
    std::size_t current = 0;

    void Read() {
        entries.clear();
        for (platform::os::FileData& data : platform::os::FindFiles(pattern)) {
            const bool directory = data.attributes & platform::os::kAttributeDirectory;
            if (directory == (mode == 2))
                entries.push_back(std::move(data));
        }
        current = 0;
    }
    const char* CurrentName() const {
        return current < entries.size() ? entries[current].name.c_str() : nullptr;
    }
};

DirScan* dir_open(const char* pattern, int mode) {
    if (empty(pattern))
        return nullptr;
    std::string text = pattern;
    trim(text.data(), text.c_str());
    auto* scan = new DirScan;
    std::memcpy(scan->magic, kMagic, sizeof kMagic);
    scan->pattern = platform::os::NativePath(text.c_str());
    mode &= 3;
    scan->mode = mode == 0 ? 1 : mode == 3 ? 2 : mode;
    scan->Read();
    if (scan->entries.empty()) {
        dir_close(scan);
        return nullptr;
    }
    return scan;
}

const char* dir_next(DirScan* scan) {
    if (!dir_check(scan))
        return nullptr;
    if (scan->fresh)
        scan->fresh = false;
    else if (scan->current < scan->entries.size())
        ++scan->current;
    return scan->CurrentName();
}

const char* dir_rewind(DirScan* scan) {
    if (!dir_check(scan))
        return nullptr;
    scan->Read();
    scan->fresh = false;
    return scan->CurrentName();
}

int dir_close(DirScan* scan) {
    if (!dir_check(scan))
        return -1;
    std::memset(scan->magic, 0, sizeof scan->magic);
    delete scan;
    return 0;
}

const char* dir_name(DirScan* scan, char* buffer, int size) {
    const char* name = dir_check(scan) ? scan->CurrentName() : nullptr;
    if (!name || !buffer)
        return name;
    if (size < 1)
        return nullptr;
    std::strncpy(buffer, name, static_cast<std::size_t>(size - 1));
    buffer[size - 1] = '\0';
    return buffer;
}

const char* dir_path(DirScan* scan, char* buffer, int size) {
    thread_local char ownBuffer[2048];
    if (!buffer) {
        buffer = ownBuffer;
        size = sizeof ownBuffer;
    }
    const char* name = dir_check(scan) ? scan->CurrentName() : nullptr;
    if (!name || size < 1 ||
        scan->pattern.size() + std::strlen(name) + 1 > static_cast<std::size_t>(size))
        return nullptr;
    const std::string& pattern = scan->pattern;
    const std::size_t slash = pattern.rfind('/');
    const std::string path =
        (slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1)) + name;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return buffer;
}

bool dir_check(const void* pointer) {
    return pointer &&
           std::memcmp(static_cast<const DirScan*>(pointer)->magic, kMagic, sizeof kMagic) == 0;
}
