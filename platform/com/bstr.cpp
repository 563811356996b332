#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kPrefix = sizeof(DWORD);
constexpr std::size_t kTerminator = sizeof(OLECHAR);
// Byte lengths that, with the prefix and the terminator, still fit the 32-bit length word.
constexpr UINT kMaxBytes = std::numeric_limits<DWORD>::max() - kPrefix - kTerminator;

DWORD& ByteLength(BSTR bstr) {
    return *reinterpret_cast<DWORD*>(reinterpret_cast<char*>(bstr) - kPrefix);
}

// A BSTR of byteLength bytes, the first copyLength of them copied from source, the rest zero.
BSTR Allocate(const void* source, UINT copyLength, UINT byteLength) {
    if (byteLength > kMaxBytes)
        return nullptr;
    char* block = static_cast<char*>(std::malloc(kPrefix + byteLength + kTerminator));
    if (block == nullptr)
        return nullptr;
    char* text = block + kPrefix;
    if (source != nullptr && copyLength > 0)
        std::memcpy(text, source, copyLength);
    std::memset(text + copyLength, 0, byteLength - copyLength + kTerminator);
    BSTR bstr = reinterpret_cast<BSTR>(text);
    ByteLength(bstr) = byteLength;
    return bstr;
}

UINT TextLength(LPCOLESTR text) {
    UINT length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

} // namespace

BSTR SysAllocString(LPCOLESTR text) {
    if (text == nullptr)
        return nullptr;
    return SysAllocStringLen(text, TextLength(text));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
    if (length > kMaxBytes / sizeof(OLECHAR))
        return nullptr;
    const UINT bytes = length * sizeof(OLECHAR);
    return Allocate(text, text != nullptr ? bytes : 0, bytes);
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) {
    return Allocate(bytes, bytes != nullptr ? length : 0, length);
}

INT SysReAllocString(BSTR* bstr, LPCOLESTR text) {
    return SysReAllocStringLen(bstr, text, text != nullptr ? TextLength(text) : 0);
}

INT SysReAllocStringLen(BSTR* bstr, LPCOLESTR text, UINT length) {
    if (bstr == nullptr)
        return FALSE;
    // The new text is built before the old one is freed, since text may point into it.
    BSTR fresh = SysAllocStringLen(text, length);
    if (fresh == nullptr)
        return FALSE;
    SysFreeString(*bstr);
    *bstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstr) {
    if (bstr != nullptr)
        std::free(reinterpret_cast<char*>(bstr) - kPrefix);
}

UINT SysStringLen(BSTR bstr) {
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

UINT SysStringByteLen(BSTR bstr) {
    return bstr != nullptr ? ByteLength(bstr) : 0;
}
