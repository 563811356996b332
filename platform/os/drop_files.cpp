#include "platform/os/drop_files.h"

#include "platform/com/code_page.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kCountQuery = 0xFFFFFFFF;
// The shell's size of a name slot in a block it makes.
constexpr std::size_t kNameSlot = 260;

DWORD ReadDword(const unsigned char* bytes) {
    return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
           static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

// The names of a block, each read up to its terminator; the list ends at an empty name, at a name
// that the block ends in, or at the block's end.
std::vector<std::string> ReadNames(const unsigned char* bytes, std::size_t size) {
    std::vector<std::string> names;
    if (bytes == nullptr || size < sizeof(DROPFILES))
        return names;
    const std::size_t start = ReadDword(bytes + offsetof(DROPFILES, pFiles));
    const bool wide = ReadDword(bytes + offsetof(DROPFILES, fWide)) != 0;
    std::size_t at = start;
    while (at < size) {
        if (wide) {
            std::u16string name;
            bool ended = false;
            for (; at + 1 < size; at += 2) {
                const char16_t c = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
                if (c == 0) {
                    at += 2;
                    ended = true;
                    break;
                }
                name += c;
            }
            if (!ended || name.empty())
                break;
            names.push_back(platform::com::WideToAnsi(name));
        } else {
            const void* zero = std::memchr(bytes + at, 0, size - at);
            if (zero == nullptr)
                break;
            const std::size_t end = static_cast<const unsigned char*>(zero) - bytes;
            if (end == at)
                break;
            names.emplace_back(reinterpret_cast<const char*>(bytes + at), end - at);
            at = end + 1;
        }
    }
    return names;
}

} // namespace

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    const std::vector<std::string> names = platform::os::DropFileNames(drop);
    if (index == kCountQuery)
        return static_cast<UINT>(names.size());
    if (index >= names.size())
        return 0;
    const std::string& name = names[index];
    if (buffer == nullptr)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

namespace platform::os {

HGLOBAL NewDropFilesBlock(const std::vector<std::string>& names) {
    std::size_t needed = sizeof(DROPFILES) + 1;
    for (const std::string& name : names)
        needed += name.size() + 1;
    const std::size_t size = std::max(needed, sizeof(DROPFILES) + 1 + kNameSlot * names.size());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, FALSE};
    std::memcpy(bytes, &header, sizeof header);
    std::size_t at = sizeof(DROPFILES);
    for (const std::string& name : names) {
        std::memcpy(bytes + at, name.data(), name.size());
        at += name.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

std::vector<std::string> DropFileNames(HDROP drop) {
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(drop));
    std::vector<std::string> names = ReadNames(bytes, GlobalSize(drop));
    GlobalUnlock(drop);
    return names;
}

} // namespace platform::os
