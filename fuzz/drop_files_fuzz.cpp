// Shell file lists (DROPFILES blocks) from outside: every name that DragQueryFile counts is read
// within the block, its length agrees with the name copied, and a buffer too short gets a cut
// name and its terminator.
#include "platform/os/drop_files.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (size > 0)
        std::memcpy(GlobalLock(block), data, size);
    const UINT count = DragQueryFile(block, 0xFFFFFFFF, nullptr, 0);
    if (count > size)
        std::abort();
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFile(block, i, nullptr, 0);
        if (length == 0)
            std::abort();
        std::vector<char> name(length + 1, '\x7F');
        if (DragQueryFile(block, i, name.data(), length + 1) != length || name[length] != '\0' ||
            std::strlen(name.data()) != length)
            std::abort();
        char cut[4] = "xyz";
        const UINT copied = DragQueryFile(block, i, cut, sizeof cut);
        if (copied != std::min<UINT>(length, 3) || cut[copied] != '\0')
            std::abort();
    }
    if (DragQueryFile(block, count, nullptr, 0) != 0)
        std::abort();
    GlobalFree(block);
    return 0;
}
