/*
 * Reads a procedure file one record at a time into a single buffer and hands out its fields in
 * order. A record is a type byte, a two-byte length, the body and a check byte; dbq_read_head and
 * dbq_read_body fetch it in two steps, and the field getters then advance the position through
 * take. recordLength stays 0 until the body has passed its checks, so the getters fail after a
 * failed read.
 */
#include "types/dbq_reader.h"

#include "base/heap_text.h"
#include "interfaces/session.h"

#include <cerrno>
#include <cstring>
#include <new>

DbqReader* dbq_reader_new(std::FILE* file, ISession* session) {
    auto* reader = new (std::nothrow) DbqReader{};
    if (reader != nullptr) {
        reader->file = file;
        reader->session = session;
    }
    return reader;
}

void dbq_reader_free(DbqReader* reader) {
    if (reader == nullptr)
        return;
    if (reader->file != nullptr)
        std::fclose(reader->file);
    delete reader;
}

int dbq_read_head(DbqReader* reader) {
    reader->recordLength = 0;
    reader->position = 0;
    // The loader's error lines report the error number of the failed read only.
    errno = 0;
    if (std::fread(reader->record, 1, kDbqHeadSize, reader->file) != kDbqHeadSize)
        return kDbqShortHead;
    return 0;
}

int dbq_read_body(DbqReader* reader) {
    // The length counts what follows the first three bytes, check byte included: 20 gives a total
    // of 23, of which 15 are still to be read. A length of 5 gives 8, all read with the head; a
    // smaller one would make the rest negative.
    const int length = reader->record[1] | reader->record[2] << 8;
    if (length < 5 || length + 3 > kDbqRecordSize)
        return kDbqShortBody;
    const int total = length + 3;
    const auto rest = static_cast<std::size_t>(total - kDbqHeadSize);
    errno = 0;
    if (std::fread(reader->record + kDbqHeadSize, 1, rest, reader->file) != rest)
        return kDbqShortBody;
    unsigned sum = 0;
    for (int i = 0; i < total; ++i)
        sum += reader->record[i];
    // The check byte brings the sum of the whole record to a multiple of 256: if the other bytes
    // add up to 300, it must be 212.
    if (sum % 256 != 0)
        return kDbqBadSum;
    reader->recordLength = total;
    reader->position = 3;
    // A pushed-back record does not come through here again, so dbq_close can compare this with
    // the stored count.
    ++reader->recordsRead;
    return 0;
}

int dbq_read_record(DbqReader* reader) {
    if (reader->pushedBack) {
        reader->pushedBack = false;
        reader->position = 3;
        return 0;
    }
    const int result = dbq_read_head(reader);
    return result != 0 ? result : dbq_read_body(reader);
}

void dbq_push_back(DbqReader* reader) {
    reader->pushedBack = true;
}

int dbq_record_type(const DbqReader* reader) {
    return reader->record[0];
}

namespace {

// Takes n bytes at the read position; null when they would reach the check byte.
const unsigned char* take(DbqReader* reader, int n) {
    // The check byte sits at recordLength - 1. With a length of 12 and position 9, two bytes fit
    // and three are refused, leaving the position as it was.
    if (reader->position + n > reader->recordLength - 1)
        return nullptr;
    const unsigned char* bytes = reader->record + reader->position;
    reader->position += n;
    return bytes;
}

} // namespace

int dbq_get_u8(DbqReader* reader, unsigned& value) {
    const unsigned char* b = take(reader, 1);
    if (b == nullptr)
        return kDbqShortBody;
    value = b[0];
    return 0;
}

int dbq_get_u16(DbqReader* reader, unsigned& value) {
    const unsigned char* b = take(reader, 2);
    if (b == nullptr)
        return kDbqShortBody;
    value = b[0] | unsigned{b[1]} << 8;
    return 0;
}

int dbq_get_u32(DbqReader* reader, std::uint32_t& value) {
    const unsigned char* b = take(reader, 4);
    if (b == nullptr)
        return kDbqShortBody;
    value = b[0] | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return 0;
}

int dbq_get_counted(DbqReader* reader, std::string& text) {
    unsigned length = 0;
    if (dbq_get_u8(reader, length) != 0)
        return kDbqShortBody;
    const unsigned char* b = take(reader, static_cast<int>(length));
    if (b == nullptr)
        return kDbqShortBody;
    text.assign(reinterpret_cast<const char*>(b), length);
    return 0;
}

int dbq_get_text(DbqReader* reader, std::string& text) {
    if (dbq_get_counted(reader, text) != 0)
        return kDbqShortBody;
    if (text.empty() || reader->session == nullptr)
        return 0;
    char* expanded = reader->session->ExpandUtexTexts(text.c_str());
    text = expanded != nullptr ? expanded : "";
    mem_free(expanded);
    return 0;
}
