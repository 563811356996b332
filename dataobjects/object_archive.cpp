/*
 * Turns integers, counted texts and class records into little-endian bytes and back, through one
 * buffer per archive. The operators, the class records and the text functions all rest on Write
 * and Read, which call Flush and Fill when the buffer is full or used up. A storing archive uses
 * m_at as the number of bytes waiting; a loading one reads between m_at and m_used and keeps the
 * unread remainder of the stream in m_streamLeft. Loading must repeat the storing calls in the
 * same order, since plain values carry no type marks.
 */
#include "dataobjects/object_archive.h"

#include "platform/com/code_page.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kWideMarker = 0xFFFE;
constexpr BYTE kLongerLength = 0xFF;
constexpr WORD kLongestLength = 0xFFFF;

[[noreturn]] void Throw(CArchiveException::Cause cause) {
    throw CArchiveException{cause};
}

// The length of a counted text and whether its characters are wide.
ULONGLONG ReadStringLength(CArchive& ar, bool& wide) {
    wide = false;
    BYTE shortLength = 0;
    ar >> shortLength;
    if (shortLength < kLongerLength)
        return shortLength;
    WORD length = 0;
    ar >> length;
    // The wide marker is followed by a fresh length that starts again at one byte: FF FE FF 03
    // means three wide characters, while FF 2C 01 means 300 narrow ones.
    if (length == kWideMarker) {
        wide = true;
        ar >> shortLength;
        if (shortLength < kLongerLength)
            return shortLength;
        ar >> length;
    }
    if (length < kLongestLength)
        return length;
    DWORD longLength = 0;
    ar >> longLength;
    return longLength;
}

} // namespace

// The buffer has at least 16 bytes; with an empty one Write would loop without progress.
CArchive::CArchive(IStream* stream, Mode mode, int bufferSize)
    : m_stream(stream), m_mode(mode), m_buffer(static_cast<std::size_t>(std::max(bufferSize, 16))) {
    if (m_mode == load) {
        ULONGLONG position = 0;
        ULONGLONG end = 0;
        // Measuring needs a seekable stream: after the end is found, the original position is
        // restored so that reading starts there.
        if (FAILED(m_stream->Seek(0, STREAM_SEEK_CUR, &position)) ||
            FAILED(m_stream->Seek(0, STREAM_SEEK_END, &end)) ||
            FAILED(m_stream->Seek(static_cast<LONGLONG>(position), STREAM_SEEK_SET, nullptr)))
            Throw(CArchiveException::readFault);
        m_streamLeft = end > position ? end - position : 0;
    }
}

// Called when the buffer is used up, because it overwrites the old bytes. An exhausted stream, a
// failed read and an empty read all end as endOfFile.
void CArchive::Fill() {
    m_used = 0;
    m_at = 0;
    const ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(m_buffer.size(), m_streamLeft));
    ULONG read = 0;
    if (want == 0 || FAILED(m_stream->Read(m_buffer.data(), want, &read)) || read == 0)
        Throw(CArchiveException::endOfFile);
    m_used = read;
    m_streamLeft -= std::min<ULONGLONG>(read, m_streamLeft);
}

// A short write counts as a failure, and m_at returns to 0 after success only.
void CArchive::Flush() {
    ULONG written = 0;
    if (m_at > 0 && (FAILED(m_stream->Write(m_buffer.data(), static_cast<ULONG>(m_at), &written)) ||
                     written != m_at))
        Throw(CArchiveException::writeFault);
    m_at = 0;
}

// Copies in pieces, so the data may be larger than the buffer: 5000 bytes into an empty buffer of
// 4096 become 4096 and 904.
void CArchive::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        if (m_at == m_buffer.size())
            Flush();
        const std::size_t part = std::min(size, m_buffer.size() - m_at);
        std::memcpy(m_buffer.data() + m_at, bytes, part);
        m_at += part;
        bytes += part;
        size -= part;
    }
}

void CArchive::Read(void* data, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(data);
    while (size > 0) {
        if (m_at == m_used)
            Fill();
        const std::size_t part = std::min(size, m_used - m_at);
        std::memcpy(bytes, m_buffer.data() + m_at, part);
        m_at += part;
        bytes += part;
        size -= part;
    }
}

CArchive& CArchive::operator<<(BYTE value) {
    Write(&value, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value),
                                    static_cast<unsigned char>(value >> 8)};
    Write(bytes, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    Write(bytes, 4);
    return *this;
}

CArchive& CArchive::operator<<(LONG value) {
    return *this << static_cast<DWORD>(value);
}

CArchive& CArchive::operator>>(BYTE& value) {
    Read(&value, 1);
    return *this;
}

CArchive& CArchive::operator>>(WORD& value) {
    unsigned char bytes[2];
    Read(bytes, 2);
    value = static_cast<WORD>(bytes[0] | bytes[1] << 8);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& value) {
    unsigned char bytes[4];
    Read(bytes, 4);
    // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    value = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
            static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
    return *this;
}

CArchive& CArchive::operator>>(LONG& value) {
    DWORD bits = 0;
    *this >> bits;
    value = static_cast<LONG>(bits);
    return *this;
}

void CArchive::CheckCount(ULONGLONG count, std::size_t itemSize) {
    // Adds the unread bytes of the buffer to those still in the stream. Dividing instead of
    // multiplying keeps a huge count from overflowing: 20 bytes left and items of 8 allow a count
    // of 2.
    const ULONGLONG left = (m_used - m_at) + m_streamLeft;
    if (itemSize > 0 && count > left / itemSize)
        Throw(CArchiveException::badLength);
}

// A class is recognised by the address of its descriptor. In a new archive the first object writes
// the full name and takes index 1 for the class and 2 for itself; a second object of that class
// writes 0x8001 and takes 3.
void CArchive::WriteClass(const CRuntimeClass& runtimeClass) {
    const auto known = std::find_if(m_classes.begin(), m_classes.end(), [&](const auto& entry) {
        return entry.second == &runtimeClass;
    });
    if (known != m_classes.end()) {
        *this << static_cast<WORD>(kClassTag | (known->first & ~kClassTag));
    } else {
        const WORD nameLength = static_cast<WORD>(std::strlen(runtimeClass.m_lpszClassName));
        *this << kNewClassTag << runtimeClass.m_wSchema << nameLength;
        Write(runtimeClass.m_lpszClassName, nameLength);
        m_classes.emplace_back(m_mapCount++, &runtimeClass);
    }
    ++m_mapCount; // the object
}

void CArchive::ReadClass(const CRuntimeClass& runtimeClass) {
    WORD tag = 0;
    *this >> tag;
    // Tested before the index case because 0xFFFF also has the 0x8000 bit set.
    if (tag == kNewClassTag) {
        WORD schema = 0;
        WORD nameLength = 0;
        *this >> schema >> nameLength;
        CheckCount(nameLength, 1);
        std::string name(nameLength, '\0');
        Read(name.data(), nameLength);
        if (name != runtimeClass.m_lpszClassName)
            Throw(CArchiveException::badClass);
        if (schema != runtimeClass.m_wSchema)
            Throw(CArchiveException::badSchema);
        // The numbering must advance exactly as in WriteClass, or later class tags would name the
        // wrong entries.
        m_classes.emplace_back(m_mapCount++, &runtimeClass);
    } else if ((tag & kClassTag) != 0) {
        const DWORD index = tag & ~kClassTag;
        const auto known = std::find_if(m_classes.begin(), m_classes.end(),
                                        [&](const auto& entry) { return entry.first == index; });
        if (known == m_classes.end() || known->second != &runtimeClass)
            Throw(CArchiveException::badIndex);
    } else {
        // A null object or a reference to an object read before: a snapshot list holds neither.
        Throw(CArchiveException::badIndex);
    }
    ++m_mapCount; // the object
}

// No destructor flushes, so bytes still buffered are lost unless a storing archive is closed. For
// a loading archive this does nothing.
void CArchive::Close() {
    if (m_mode == store)
        Flush();
}

void WriteArchiveString(CArchive& ar, const std::string& text) {
    const std::size_t length = text.size();
    if (length < kLongerLength) {
        ar << static_cast<BYTE>(length);
    } else if (length < kWideMarker) {
        // A length of 65534 is excluded here, since the reader would take 0xFFFE for the wide
        // marker; it goes to the four-byte form.
        ar << kLongerLength << static_cast<WORD>(length);
    } else {
        ar << kLongerLength << kLongestLength << static_cast<DWORD>(length);
    }
    ar.Write(text.data(), length);
}

void ReadArchiveString(CArchive& ar, std::string& text) {
    bool wide = false;
    const ULONGLONG length = ReadStringLength(ar, wide);
    ar.CheckCount(length, wide ? 2 : 1);
    if (!wide) {
        text.assign(static_cast<std::size_t>(length), '\0');
        ar.Read(text.data(), text.size());
        return;
    }
    std::u16string characters(static_cast<std::size_t>(length), u'\0');
    for (char16_t& c : characters) {
        WORD unit = 0;
        ar >> unit;
        c = static_cast<char16_t>(unit);
    }
    text = platform::com::WideToAnsi(characters);
}
