#include "base/bag.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kTag[4] = {'B', 'A', 'G', '\0'};
constexpr std::uint32_t kFreeBits = 3;
constexpr std::uint32_t kEndMark = 0xFFFFFFFEu;
constexpr int kMinArea = 64;
// Longest record data accepted, so that sizes stay far inside 32 bits.
constexpr int kMaxLength = INT_MAX / 4;

bool Valid(const BagBuffer* bag) {
    return bag && std::memcmp(bag->tag, kTag, 4) == 0;
}

std::uint32_t Round4(std::uint64_t n) {
    return static_cast<std::uint32_t>((n + 3) & ~3ull);
}

unsigned char* Base(BagBuffer* bag) {
    return reinterpret_cast<unsigned char*>(bag);
}
const unsigned char* Base(const BagBuffer* bag) {
    return reinterpret_cast<const unsigned char*>(bag);
}

std::uint32_t Word(const BagBuffer* bag, std::uint32_t offset) {
    std::uint32_t word;
    std::memcpy(&word, Base(bag) + offset, sizeof word);
    return word;
}

void SetWord(BagBuffer* bag, std::uint32_t offset, std::uint32_t word) {
    std::memcpy(Base(bag) + offset, &word, sizeof word);
}

std::uint32_t Length(std::uint32_t word) {
    return word & ~kFreeBits;
}
bool IsFree(std::uint32_t word) {
    return (word & kFreeBits) == kFreeBits;
}

// Offset of the record after the one at offset; 64-bit, so a damaged word cannot wrap around.
std::uint64_t NextRecord(const BagBuffer* bag, std::uint32_t offset) {
    return std::uint64_t{offset} + 4 + Length(Word(bag, offset));
}

std::size_t BlockSize(std::uint32_t end) {
    return std::size_t{end} + 4;
}

// The needed record length for data of that length in the buffer's mode.
std::uint32_t Needed(const BagBuffer* bag, int length) {
    return Round4(static_cast<std::uint64_t>(length) + (bag->mode == 0 ? 1 : 0));
}

void WriteRecord(BagBuffer* bag, std::uint32_t offset, std::uint32_t recordLength, const void* data,
                 int length) {
    SetWord(bag, offset, recordLength);
    unsigned char* target = Base(bag) + offset + 4;
    if (length > 0)
        std::memcpy(target, data, static_cast<std::size_t>(length));
    std::memset(target + length, 0, recordLength - static_cast<std::uint32_t>(length));
}

// Stores the record in the first free record large enough; false when there is none. The
// search starts where the buffer's used records end, and moves that mark to the first free
// record it leaves behind.
bool Place(BagBuffer* bag, const void* data, int length) {
    const std::uint32_t needed = Needed(bag, length);
    std::uint32_t firstFree = bag->end;
    for (std::uint64_t offset = bag->used_up_to; offset < bag->end;
         offset = NextRecord(bag, static_cast<std::uint32_t>(offset))) {
        const auto at = static_cast<std::uint32_t>(offset);
        const std::uint32_t word = Word(bag, at);
        if (!IsFree(word))
            continue;
        if (Length(word) < needed) {
            firstFree = std::min(firstFree, at);
            continue;
        }
        std::uint32_t recordLength = Length(word);
        if (recordLength - needed >= 4) {
            SetWord(bag, at + 4 + needed, (recordLength - needed - 4) | kFreeBits);
            recordLength = needed;
        }
        WriteRecord(bag, at, recordLength, data, length);
        bag->used_up_to = std::min(firstFree, at + 4 + recordLength);
        return true;
    }
    bag->used_up_to = firstFree;
    return false;
}

// Checks the arguments of an add; turns a text length (< 0) into the text's length.
bool TakeLength(const void* data, int& length) {
    if (length < 0)
        length = data ? static_cast<int>(std::min<std::size_t>(
                            std::strlen(static_cast<const char*>(data)), kMaxLength + 1u))
                      : 0;
    return (data || length == 0) && length <= kMaxLength;
}

bool InRecords(const BagBuffer* bag, std::uint32_t offset) {
    return offset >= bag->first && offset < bag->end;
}

} // namespace

BagBuffer* bag_new(int size) {
    const std::uint32_t area = std::max<std::uint32_t>(
        kMinArea, Round4(static_cast<std::uint64_t>(std::clamp(size, 0, kMaxLength))));
    const std::uint32_t first = sizeof(BagBuffer);
    auto* bag = static_cast<BagBuffer*>(std::calloc(1, BlockSize(first + area)));
    if (!bag)
        return nullptr;
    std::memcpy(bag->tag, kTag, 4);
    bag->mode = 0;
    bag->first = first;
    bag->end = first + area;
    bag->used_up_to = first;
    bag->padding = 0;
    SetWord(bag, first, (area - 4) | kFreeBits);
    SetWord(bag, bag->end, kEndMark);
    return bag;
}

void bag_free(BagBuffer* bag) {
    if (!Valid(bag))
        return;
    std::memset(bag->tag, 0, 4);
    std::free(bag);
}

int bag_clear(BagBuffer* bag) {
    if (!Valid(bag))
        return -1;
    std::memset(Base(bag) + bag->first, 0, bag->end - bag->first);
    SetWord(bag, bag->first, (bag->end - bag->first - 4) | kFreeBits);
    bag->used_up_to = bag->first;
    return 0;
}

BagBuffer* bag_add(BagBuffer* bag, const void* data, int length) {
    if ((bag && !Valid(bag)) || !TakeLength(data, length))
        return nullptr;
    if (!bag) {
        bag = bag_new(length + 2);
        if (!bag)
            return nullptr;
    }
    if (Place(bag, data, length))
        return bag;
    // Grow by the new record at least, so that the second try cannot fail for want of room, and
    // by half the data area while it is not huge, so that a buffer filled record by record is
    // moved a number of times that grows with the logarithm of its size, not with its records.
    const std::uint32_t least =
        std::max(Round4(static_cast<std::uint64_t>(length) + 2), Needed(bag, length) + 4);
    const std::uint32_t half = Round4((bag->end - bag->first) / 2);
    const std::uint32_t grow = bag->end <= kMaxLength ? std::max(least, half) : least;
    auto* grown = static_cast<BagBuffer*>(std::realloc(bag, BlockSize(bag->end + grow)));
    if (!grown) {
        bag_free(bag);
        return nullptr;
    }
    SetWord(grown, grown->end, (grow - 4) | kFreeBits);
    grown->end += grow;
    SetWord(grown, grown->end, kEndMark);
    bag_compact(grown);
    if (Place(grown, data, length))
        return grown;
    bag_free(grown);
    return nullptr;
}

BagBuffer* bag_insert_before(BagCursor* cursor, const void* data, int length) {
    if (!cursor || !Valid(cursor->buffer) || !TakeLength(data, length))
        return nullptr;
    BagBuffer* old = cursor->buffer;
    const std::uint32_t needed = Needed(old, length);
    const std::uint32_t recordSize = 4 + needed;
    const std::uint32_t at = InRecords(old, cursor->current) ? cursor->current : old->first;
    auto* bag = static_cast<BagBuffer*>(std::malloc(BlockSize(old->end + recordSize)));
    if (!bag)
        return nullptr;
    std::memcpy(bag, old, at);
    WriteRecord(bag, at, needed, data, length);
    std::memcpy(Base(bag) + at + recordSize, Base(old) + at, BlockSize(old->end) - at);
    bag->end = old->end + recordSize;
    if (bag->used_up_to >= at)
        bag->used_up_to += recordSize;
    bag_free(old);
    cursor->buffer = bag;
    if (cursor->current && cursor->current >= at)
        cursor->current += recordSize;
    if (cursor->start && cursor->start >= at)
        cursor->start += recordSize;
    return bag;
}

int bag_delete_current(BagCursor* cursor) {
    if (!cursor || !Valid(cursor->buffer) || !InRecords(cursor->buffer, cursor->current))
        return -1;
    const std::uint32_t word = Word(cursor->buffer, cursor->current);
    if (IsFree(word))
        return -1;
    SetWord(cursor->buffer, cursor->current, word | kFreeBits);
    cursor->buffer->used_up_to = std::min(cursor->buffer->used_up_to, cursor->current);
    return 0;
}

int bag_compact(BagBuffer* bag) {
    if (!Valid(bag))
        return -1;
    // The records before the mark are all used and stay where they are.
    std::uint32_t write = bag->used_up_to;
    std::uint32_t freeBytes = 0;
    for (std::uint64_t offset = bag->used_up_to; offset < bag->end;) {
        const auto at = static_cast<std::uint32_t>(offset);
        const std::uint32_t word = Word(bag, at);
        const std::uint32_t size = 4 + Length(word);
        offset = NextRecord(bag, at);
        if (IsFree(word)) {
            freeBytes += size;
            continue;
        }
        if (write != at)
            std::memmove(Base(bag) + write, Base(bag) + at, size);
        write += size;
    }
    if (freeBytes)
        SetWord(bag, write, (freeBytes - 4) | kFreeBits);
    bag->used_up_to = write;
    return 0;
}

BagBuffer* bag_shrink(BagBuffer* bag) {
    if (bag_compact(bag) != 0)
        return bag;
    // After compaction a free record, if any, is the last one.
    std::uint32_t lastFree = bag->end;
    for (std::uint64_t offset = bag->first; offset < bag->end;
         offset = NextRecord(bag, static_cast<std::uint32_t>(offset))) {
        if (IsFree(Word(bag, static_cast<std::uint32_t>(offset))))
            lastFree = static_cast<std::uint32_t>(offset);
    }
    if (lastFree == bag->end)
        return bag;
    bag->end = lastFree;
    SetWord(bag, bag->end, kEndMark);
    auto* shrunk = static_cast<BagBuffer*>(std::realloc(bag, BlockSize(bag->end)));
    return shrunk ? shrunk : bag;
}

int bag_count(const BagBuffer* bag) {
    if (!Valid(bag))
        return -1;
    int count = 0;
    for (std::uint64_t offset = bag->first; offset < bag->end;
         offset = NextRecord(bag, static_cast<std::uint32_t>(offset)))
        count += IsFree(Word(bag, static_cast<std::uint32_t>(offset))) ? 0 : 1;
    return count;
}

int bag_capacity(const BagBuffer* bag) {
    return Valid(bag) ? static_cast<int>(bag->end - bag->first) : -1;
}

int bag_mode(BagBuffer* bag, int mode) {
    if (!Valid(bag))
        return 65535;
    const int previous = bag->mode;
    if (mode == 0 || mode == 1)
        bag->mode = mode;
    return previous;
}

void bag_cursor(BagCursor* cursor, BagBuffer* bag, const void* start) {
    if (!cursor)
        return;
    cursor->buffer = bag;
    cursor->start = 0;
    cursor->current = 0;
    if (Valid(bag) && start) {
        // A pointer outside this buffer leaves the walk at the first record.
        const auto at = reinterpret_cast<std::uintptr_t>(start);
        const auto base = reinterpret_cast<std::uintptr_t>(bag);
        if (at >= base + 4 && at - base - 4 < bag->end &&
            InRecords(bag, static_cast<std::uint32_t>(at - base - 4)))
            cursor->start = static_cast<std::uint32_t>(at - base - 4);
    }
}

void* bag_next(BagCursor* cursor) {
    if (!cursor || !Valid(cursor->buffer))
        return nullptr;
    BagBuffer* bag = cursor->buffer;
    std::uint64_t offset;
    if (!cursor->current)
        offset = cursor->start ? cursor->start : bag->first;
    else if (InRecords(bag, cursor->current))
        offset = NextRecord(bag, cursor->current);
    else
        return nullptr;
    while (offset < bag->end && IsFree(Word(bag, static_cast<std::uint32_t>(offset))))
        offset = NextRecord(bag, static_cast<std::uint32_t>(offset));
    if (offset >= bag->end) {
        cursor->current = bag->end;
        return nullptr;
    }
    cursor->current = static_cast<std::uint32_t>(offset);
    return Base(bag) + offset + 4;
}

void* bag_current(BagCursor* cursor) {
    if (!cursor || !Valid(cursor->buffer) || !InRecords(cursor->buffer, cursor->current) ||
        IsFree(Word(cursor->buffer, cursor->current)))
        return nullptr;
    return Base(cursor->buffer) + cursor->current + 4;
}

int bag_current_len(BagCursor* cursor) {
    if (!bag_current(cursor))
        return 0;
    return static_cast<int>(Length(Word(cursor->buffer, cursor->current)));
}
