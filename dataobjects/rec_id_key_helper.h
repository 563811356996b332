#pragma once
// RecIdKeyHelper: writes and reads the record-key blob under which the record-id table hands out
// ids: a 32-bit little-endian type mask (bit i set when value i is a number), then the values in
// key order (a number as its 8 little-endian bytes; a text as its bytes, a 0 byte and a padding 0
// byte when needed, so that every value starts at an even offset). A writer packs into its own
// buffer of kCapacity bytes and refuses a value that would not fit or a value beyond kMaxValues,
// writing nothing; a reader never reads past its blob. One object belongs to one thread.

#include "platform/com/bstr.h"

#include <cstddef>
#include <cstdint>
#include <span>

class RecIdKeyHelper {
public:
    // The size of the whole blob, mask included.
    static constexpr std::size_t kCapacity = 8192;
    // The mask has one bit per value.
    static constexpr std::uint32_t kMaxValues = 32;

    // Results of the appends and of ToBstr.
    static constexpr int kOk = 0;
    static constexpr int kNotWriter = 1;
    static constexpr int kEmpty = 2;    // ToBstr: no value written
    static constexpr int kTooLarge = 3; // appends: the blob would pass kCapacity bytes
    static constexpr int kTooMany = 4;  // appends: the key already has kMaxValues values

    // An empty writer.
    RecIdKeyHelper();
    // The buffer points into itself; a copy would point into the original.
    RecIdKeyHelper(const RecIdKeyHelper&) = delete;
    RecIdKeyHelper& operator=(const RecIdKeyHelper&) = delete;

    // Appends the NUL-terminated text (a null text as an empty one) or the number, present or as
    // a placeholder for a value the caller does not know (missing). kOk, or a result above with
    // nothing written.
    int AppendString(const char* text, bool missing);
    int AppendDouble(double value, bool missing);
    // A new BSTR holding mask and values (its byte length is the blob's length) in *out; the
    // caller owns it. kOk, kNotWriter for a reader, kEmpty when no value was written (*out stays).
    int ToBstr(BSTR* out) const;
    // The blob ToBstr would copy, in place: valid while this writer lives and appends nothing
    // more; empty for a reader or when no value was written.
    std::span<const unsigned char> Bytes() const;

    // Makes this a reader over the blob, which must outlive the reading.
    void AttachBlob(BSTR blob);
    // Back to the first value.
    void Rewind();
    // The text at the cursor, the cursor moved past it; null with the cursor unchanged for a
    // writer, at the end, or when the value is a number. The text lives in the blob.
    const char* NextString();
    // The number at the cursor, the cursor moved past it; -1.0 with the cursor unchanged at the
    // end or when the value is a text.
    double NextDouble();

    // The first run of consecutive present values: its byte offsets in the value area and its
    // state (0 no present value yet, 1 inside the run, 2 the run has ended).
    bool HasPresentValue() const { return m_spanState != 0; }
    std::uint32_t SpanStart() const { return m_spanStart; }
    std::uint32_t SpanEnd() const { return m_spanEnd; }
    std::uint32_t SpanState() const { return m_spanState; }
    // Values written or read so far.
    std::uint32_t Index() const { return m_index; }

private:
    // Checks that size more bytes fit as the next value and does the span bookkeeping that
    // precedes a write; a result other than kOk means nothing may be written.
    int BeginValue(std::size_t size, bool missing);
    // The span bookkeeping that follows a write, and the step to the next value.
    void EndValue(bool missing);
    std::uint32_t MaskWord() const;
    bool IsNumber(std::uint32_t index) const;
    std::uint32_t CursorOffset() const { return static_cast<std::uint32_t>(m_cursor - m_values); }

    unsigned char m_data[kCapacity];
    unsigned char* m_mask;
    std::uint32_t m_index;
    unsigned char* m_values;
    unsigned char* m_cursor;
    const unsigned char* m_end; // reader only: just after the blob
    bool m_writing;
    std::uint32_t m_spanEnd;
    std::uint32_t m_spanStart;
    std::uint32_t m_spanState;
};
