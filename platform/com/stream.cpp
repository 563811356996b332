#include "platform/com/stream.h"

#include "platform/com/com_object.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

class HGlobalStream : public platform::com::ComObject<HGlobalStream, IStream> {
public:
    HGlobalStream(HGLOBAL block, bool deleteOnRelease)
        : m_block(block), m_deleteOnRelease(deleteOnRelease) {}

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
        if (read != nullptr)
            *read = 0;
        if (buffer == nullptr)
            return E_POINTER;
        const ULONGLONG end = GlobalSize(m_block);
        const ULONG count =
            m_position >= end ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(size, end - m_position));
        if (count > 0)
            std::memcpy(buffer, static_cast<const char*>(GlobalLock(m_block)) + m_position, count);
        GlobalUnlock(m_block);
        m_position += count;
        if (read != nullptr)
            *read = count;
        return S_OK;
    }

    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override {
        if (written != nullptr)
            *written = 0;
        if (buffer == nullptr && size > 0)
            return E_POINTER;
        const ULONGLONG end = m_position + size;
        if (end > GlobalSize(m_block) &&
            GlobalReAlloc(m_block, static_cast<std::size_t>(end), GMEM_MOVEABLE) == nullptr)
            return E_OUTOFMEMORY;
        if (size > 0)
            std::memcpy(static_cast<char*>(GlobalLock(m_block)) + m_position, buffer, size);
        GlobalUnlock(m_block);
        m_position = end;
        if (written != nullptr)
            *written = size;
        return S_OK;
    }

    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* position) override {
        LONGLONG base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<LONGLONG>(m_position);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<LONGLONG>(GlobalSize(m_block));
        else if (origin != STREAM_SEEK_SET)
            return E_INVALIDARG;
        if (move < -base)
            return E_INVALIDARG;
        m_position = static_cast<ULONGLONG>(base + move);
        if (position != nullptr)
            *position = m_position;
        return S_OK;
    }

    void FinalRelease() {
        if (m_deleteOnRelease)
            GlobalFree(m_block);
    }

private:
    HGLOBAL m_block;
    bool m_deleteOnRelease;
    ULONGLONG m_position = 0;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream) {
    if (stream == nullptr)
        return E_POINTER;
    *stream = nullptr;
    const bool own = block == nullptr;
    if (own && (block = GlobalAlloc(GMEM_MOVEABLE, 0)) == nullptr)
        return E_OUTOFMEMORY;
    auto* made = new (std::nothrow) HGlobalStream(block, own || deleteOnRelease != FALSE);
    if (made == nullptr) {
        if (own)
            GlobalFree(block);
        return E_OUTOFMEMORY;
    }
    made->AddRef();
    *stream = made;
    return S_OK;
}
