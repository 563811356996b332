#include "platform/os/global_memory.h"

#include <new>
#include <stdexcept>
#include <vector>

struct HGLOBAL__ {
    std::vector<unsigned char> bytes;
};

HGLOBAL GlobalAlloc(UINT, std::size_t size) {
    try {
        auto* block = new HGLOBAL__;
        try {
            block->bytes.resize(size);
        } catch (...) {
            delete block;
            throw;
        }
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t size, UINT) {
    if (block == nullptr)
        return nullptr;
    try {
        block->bytes.resize(size);
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

void* GlobalLock(HGLOBAL block) {
    return block != nullptr && !block->bytes.empty() ? block->bytes.data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL) {
    return FALSE;
}

std::size_t GlobalSize(HGLOBAL block) {
    return block != nullptr ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    delete block;
    return nullptr;
}
