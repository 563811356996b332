#pragma once
// CArchive: the class library's archive over a stream, as the selection snapshots of a drag use
// it: little-endian values through a buffer of its own, counted texts (WriteArchiveString,
// ReadArchiveString) and the class part of object records (the new-class tag 0xFFFF with schema
// and name, then 0x8000 ORed with the class's index; classes and objects share one index count
// that starts at 1). A loading archive knows how many bytes the stream still holds, so that a
// length read from it is checked before anything is allocated. Reading past the end, a malformed
// record or a failing stream throws CArchiveException; Close writes what the buffer holds. One
// thread at a time; the stream stays the caller's.

#include "platform/com/stream.h"

#include <string>
#include <vector>

// The name and schema under which a class's objects are written.
struct CRuntimeClass {
    const char* m_lpszClassName;
    WORD m_wSchema;
};

struct CArchiveException {
    enum Cause { endOfFile, badClass, badSchema, badIndex, badLength, writeFault, readFault };
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // An archive from the stream's position on; bufferSize bytes are read or written at a time.
    CArchive(IStream* stream, Mode mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    void Write(const void* data, std::size_t size);
    void Read(void* data, std::size_t size);
    CArchive& operator<<(BYTE value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(DWORD value);
    CArchive& operator<<(LONG value);
    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(DWORD& value);
    CArchive& operator>>(LONG& value);

    // Loading: throws badLength unless count items of itemSize bytes each can still follow.
    void CheckCount(ULONGLONG count, std::size_t itemSize);
    // The class part of an object record for a new object of the class.
    void WriteClass(const CRuntimeClass& runtimeClass);
    // Reads the class part of an object record; throws unless it names that class: a new class
    // of another name (badClass) or schema (badSchema), an index that names no class read so far,
    // or a reference to an object read before (badIndex).
    void ReadClass(const CRuntimeClass& runtimeClass);
    // Writes what the buffer holds (storing); the archive is not used afterwards.
    void Close();

private:
    void Fill();
    void Flush();

    IStream* m_stream;
    Mode m_mode;
    std::vector<unsigned char> m_buffer;
    std::size_t m_at = 0;       // next byte of the buffer
    std::size_t m_used = 0;     // bytes of the buffer read from the stream (loading)
    ULONGLONG m_streamLeft = 0; // bytes of the stream not yet in the buffer (loading)
    // The index table: each class and each object takes the next index; the classes by index.
    DWORD m_mapCount = 1;
    std::vector<std::pair<DWORD, const CRuntimeClass*>> m_classes;
};

// The counted-text form: the length (one byte below 255; else 0xFF and two bytes below 0xFFFE;
// else 0xFF, 0xFFFF and four bytes), then the 8-bit characters. Reading also takes the wide
// form (0xFF and 0xFFFE before the length, then UTF-16 characters), converted to the 8-bit code
// page; a text that would run past the stream throws badLength before it is read.
void WriteArchiveString(CArchive& ar, const std::string& text);
void ReadArchiveString(CArchive& ar, std::string& text);
