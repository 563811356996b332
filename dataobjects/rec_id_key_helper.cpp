/*
 * Packs the values of a record key into one blob and reads such a blob back value by value. An
 * append passes through BeginValue, which checks the room and opens the run of present values,
 * copies its bytes at m_cursor, and ends in EndValue, which steps m_index. AttachBlob turns the
 * object into a reader for good, its pointers aimed into the caller's blob. NextString and
 * NextDouble must then follow the order of writing, since the mask bit at m_index decides which of
 * them may take the next value.
 */
#include "dataobjects/rec_id_key_helper.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::size_t kMaskSize = 4;
constexpr std::size_t kNumberSize = 8;

// The blob is little-endian whatever the machine.
template <typename Word> Word ToLittleEndian(Word word) {
    // Swapping is its own inverse, so the same call serves writing and reading: 0x1234 as a 16-bit
    // word becomes 0x3412.
    if constexpr (std::endian::native == std::endian::big) {
        Word swapped = 0;
        for (std::size_t i = 0; i < sizeof(Word); ++i, word >>= 8)
            swapped = static_cast<Word>((swapped << 8) | (word & 0xFF));
        return swapped;
    }
    return word;
}

} // namespace

RecIdKeyHelper::RecIdKeyHelper()
    : m_mask(m_data), m_index(0), m_values(m_data + kMaskSize), m_cursor(m_values), m_end(nullptr),
      m_writing(true), m_spanEnd(0), m_spanStart(0), m_spanState(0) {
    std::memset(m_mask, 0, kMaskSize);
}

int RecIdKeyHelper::BeginValue(std::size_t size, bool missing) {
    if (!m_writing)
        return kNotWriter;
    if (m_index >= kMaxValues)
        return kTooMany;
    // A writer's cursor offset never passes 8188, so the subtraction cannot wrap. At offset 8180
    // an 8-byte number still fits exactly, while a 10-byte text is refused.
    if (size > kCapacity - kMaskSize - CursorOffset())
        return kTooLarge;
    // For five numbers that are missing, present, present, missing, present, the span runs from 8
    // to 24 and the state ends at 2; the last one does not reopen it.
    if (!missing && m_spanState == 0) {
        m_spanStart = CursorOffset();
        m_spanState = 1;
    } else if (missing && m_spanState == 1) {
        m_spanState = 2;
    }
    return kOk;
}

void RecIdKeyHelper::EndValue(bool missing) {
    if (!missing && m_spanState == 1)
        m_spanEnd = CursorOffset();
    ++m_index;
}

int RecIdKeyHelper::AppendString(const char* text, bool missing) {
    const std::size_t length = text ? std::strlen(text) : 0;
    // Text and terminator, and one padding byte when they end at an odd offset.
    const std::size_t size = length + 1 + ((length + 1) % 2);
    if (const int result = BeginValue(size, missing); result != kOk)
        return result;
    if (length)
        std::memcpy(m_cursor, text, length);
    // The buffer is not cleared up front, so terminator and padding are written here: "ab" and
    // "abc" both take 4 bytes, an empty text 2.
    std::memset(m_cursor + length, 0, size - length);
    m_cursor += size;
    EndValue(missing);
    return kOk;
}

int RecIdKeyHelper::AppendDouble(double value, bool missing) {
    if (const int result = BeginValue(kNumberSize, missing); result != kOk)
        return result;
    const std::uint64_t bits = ToLittleEndian(std::bit_cast<std::uint64_t>(value));
    std::memcpy(m_cursor, &bits, kNumberSize);
    m_cursor += kNumberSize;
    // m_index still names this value until EndValue runs, so a number in third place sets bit 2.
    const std::uint32_t mask = ToLittleEndian(MaskWord() | (1u << (m_index % kMaxValues)));
    std::memcpy(m_mask, &mask, kMaskSize);
    EndValue(missing);
    return kOk;
}

int RecIdKeyHelper::ToBstr(BSTR* out) const {
    if (!m_writing)
        return kNotWriter;
    if (m_cursor == m_values)
        return kEmpty;
    const std::span<const unsigned char> bytes = Bytes();
    *out = SysAllocStringByteLen(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<UINT>(bytes.size()));
    return kOk;
}

std::span<const unsigned char> RecIdKeyHelper::Bytes() const {
    if (!m_writing || m_cursor == m_values)
        return {};
    return {m_mask, kMaskSize + CursorOffset()};
}

void RecIdKeyHelper::AttachBlob(BSTR blob) {
    const UINT length = SysStringByteLen(blob);
    if (length < kMaskSize) {
        // Nothing to read: an empty mask of our own and no values.
        std::memset(m_data, 0, kMaskSize);
        m_mask = m_data;
        m_end = m_data + kMaskSize;
    } else {
        m_mask = reinterpret_cast<unsigned char*>(blob);
        m_end = m_mask + length;
    }
    m_values = m_mask + kMaskSize;
    m_cursor = m_values;
    m_index = 0;
    m_writing = false;
    m_spanEnd = 0;
    m_spanStart = 0;
    m_spanState = 0;
}

void RecIdKeyHelper::Rewind() {
    m_cursor = m_values;
    m_index = 0;
}

const char* RecIdKeyHelper::NextString() {
    if (m_writing || m_cursor >= m_end || IsNumber(m_index))
        return nullptr;
    const std::size_t left = static_cast<std::size_t>(m_end - m_cursor);
    // The search is bounded by the blob's end, so a text without a terminator gives null.
    const void* terminator = std::memchr(m_cursor, 0, left);
    if (terminator == nullptr)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(m_cursor);
    std::size_t size =
        static_cast<std::size_t>(static_cast<const unsigned char*>(terminator) - m_cursor) + 1;
    size += size % 2;
    // When the last padding byte is absent, the cursor stops at the blob's end and not one past
    // it.
    m_cursor += size < left ? size : left;
    ++m_index;
    return text;
}

// A stored number can be -1.0 too; Index() tells the cases apart, as it advances only on a
// successful read.
double RecIdKeyHelper::NextDouble() {
    if (m_writing || m_cursor >= m_end ||
        static_cast<std::size_t>(m_end - m_cursor) < kNumberSize || !IsNumber(m_index))
        return -1.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, m_cursor, kNumberSize);
    m_cursor += kNumberSize;
    ++m_index;
    return std::bit_cast<double>(ToLittleEndian(bits));
}

std::uint32_t RecIdKeyHelper::MaskWord() const {
    std::uint32_t mask = 0;
    std::memcpy(&mask, m_mask, kMaskSize);
    return ToLittleEndian(mask);
}

bool RecIdKeyHelper::IsNumber(std::uint32_t index) const {
    return (MaskWord() >> (index % kMaxValues)) & 1u;
}
