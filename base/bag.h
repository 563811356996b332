#pragma once
// Packed record buffers ("BAG"): variable-length records one after another in one heap block,
// each a 32-bit length word (low bits 0 used, 3 free) and its data, then the end mark. Every
// function checks the tag and refuses anything else without touching it. No locks: one thread at
// a time, or under the owner's lock.

#include <cstdint>

// The header at the start of the heap block; the records and the end mark follow.
struct BagBuffer {
    char tag[4];         // "BAG" with its NUL
    std::int32_t mode;   // 0 text (each record's data ends with a NUL), 1 binary
    std::uint32_t first; // offset of the first record from the start of the block
    std::uint32_t end;   // offset of the end mark; the data area lies between first and end
    // No free record starts before this offset: the search for room and the compaction begin
    // here, so that adding records one after another costs no walk over the earlier ones.
    std::uint32_t used_up_to;
    // Keeps the header a multiple of eight bytes, so that each record's data lies four bytes past
    // an eight-byte boundary as it always has: records that hold addresses (an ini section's
    // entries) keep them where a leak checker finds them.
    std::uint32_t padding;
};

// A walk over the used records of one buffer, by offsets. Functions that move the buffer
// (bag_add, bag_shrink) leave cursors on the old one; bag_insert_before moves its own cursor.
struct BagCursor {
    BagBuffer* buffer;
    std::uint32_t start;   // the record the walk starts at; 0: the first record
    std::uint32_t current; // the current record; 0 before the walk, buffer->end after it
};

// A new buffer in text mode whose data area holds size bytes (rounded up to 4, at least 64) as
// one free record; null when memory runs out.
BagBuffer* bag_new(int size);
void bag_free(BagBuffer* bag);
// Frees every record and zeroes the data area; 0, or -1 for an invalid buffer.
int bag_clear(BagBuffer* bag);
// Copies length bytes of data (length < 0: data is a text, its length is used) as a new record;
// a null buffer makes one. Returns the buffer, which may have moved. Null for an invalid buffer or
// null data (nothing touched), and when memory runs out (the buffer is then freed).
BagBuffer* bag_add(BagBuffer* bag, const void* data, int length);
// A new buffer holding the new record before the cursor's current record (first when there is
// none); the old buffer is freed and the cursor moved to the new one, on the same record. Null
// (old buffer kept) for an invalid cursor, null data or no memory.
BagBuffer* bag_insert_before(BagCursor* cursor, const void* data, int length);
// Marks the current record free; 0, or -1 when there is no current used record.
int bag_delete_current(BagCursor* cursor);
// Moves the used records together in order; all free space becomes one free record at the end.
int bag_compact(BagBuffer* bag);
// Compacts and gives the free end back to the heap; returns the (possibly moved) buffer.
BagBuffer* bag_shrink(BagBuffer* bag);
// Number of used records; -1 for an invalid buffer.
int bag_count(const BagBuffer* bag);
// Bytes of the data area; -1 for an invalid buffer.
int bag_capacity(const BagBuffer* bag);
// Sets mode 0 (text) or 1 (binary); any other value only reads it. Returns the previous mode, or
// 65535 for an invalid buffer.
int bag_mode(BagBuffer* bag, int mode);

// Starts a walk at the record whose data start points at (null: at the first record).
void bag_cursor(BagCursor* cursor, BagBuffer* bag, const void* start);
// Data of the next used record, or null at the end.
void* bag_next(BagCursor* cursor);
// Data of the current record when it is used, else null.
void* bag_current(BagCursor* cursor);
// The current used record's length (its data rounded up to 4), or 0.
int bag_current_len(BagCursor* cursor);
