#pragma once
// Reading procedure files (".dbq" and ".coq") record by record: the reader state of one open file,
// the record read with its checks, and the field reads within the current record. Integers are
// little-endian, read byte by byte. A field never reaches the record's check byte or beyond.
// One thread per reader.

#include <cstdint>
#include <cstdio>
#include <string>

struct ISession;

// Record types of procedure files.
enum DbqRecordType : int {
    kDbqHeader = 32,
    kDbqEnd = 33,
    kDbqGroup = 55,
    kDbqEntry = 103,
    kDbqFunction = 106,
    kDbqStatement = 107,
    kDbqDescription = 136,
};

// Loader codes (dbq_errortext gives their messages).
enum DbqCode : int {
    kDbqNoMemory = -1,
    kDbqInternal = -2,
    kDbqOpenFailed = -3,
    kDbqShortHead = -4,
    kDbqShortBody = -5,
    kDbqTooNew = -6,
    kDbqNoFile = -7,
    kDbqBadSum = -8,
    kDbqBadCount = -9,
    kDbqBadOffset = -10,
    kDbqWrongFile = -11,
};

// The largest record, head and check byte included.
inline constexpr int kDbqRecordSize = 8192;
// The bytes of a record head that are read first: type, length and the first five body bytes.
inline constexpr int kDbqHeadSize = 8;
// The first five body bytes of a header record.
inline constexpr unsigned char kDbqMagic[5] = {0x04, 'V', 'T', 'L', 0x1A};
// The newest format version the loader reads.
inline constexpr int kDbqMaxVersion = 4;

struct DbqReader {
    std::FILE* file;
    ISession* session; // expands the text ids of kept texts; may be null
    bool pushedBack;   // the next read hands out the current record again
    int position;      // read position within the current record
    int recordsRead;
    int recordLength; // the current record's total length, head and check byte included
    unsigned char record[kDbqRecordSize];
};

// A zero-filled reader over an open file (the reader closes it in dbq_reader_free); null when
// memory runs out (the file is left open then).
DbqReader* dbq_reader_new(std::FILE* file, ISession* session);
// Closes the file and frees the reader; null is accepted.
void dbq_reader_free(DbqReader* reader);

// Reads the first eight bytes of the next record: 0 or -4.
int dbq_read_head(DbqReader* reader);
// Reads the rest of the record whose head was read, checks its sum and counts it: 0, -5 (short,
// or a length below 5 or a record over the buffer, refused before anything more is read) or -8.
int dbq_read_body(DbqReader* reader);
// The next record (the current one again after dbq_push_back): 0, -4, -5 or -8. Fields are then
// read from the start of its body.
int dbq_read_record(DbqReader* reader);
void dbq_push_back(DbqReader* reader);
int dbq_record_type(const DbqReader* reader);

// Field reads from the current record: 0, or -5 when the field would reach the check byte.
int dbq_get_u8(DbqReader* reader, unsigned& value);
int dbq_get_u16(DbqReader* reader, unsigned& value);
int dbq_get_u32(DbqReader* reader, std::uint32_t& value);
// The bytes of a counted string as they stand.
int dbq_get_counted(DbqReader* reader, std::string& text);
// A counted string with the session's text ids expanded; empty for a length of 0.
int dbq_get_text(DbqReader* reader, std::string& text);
