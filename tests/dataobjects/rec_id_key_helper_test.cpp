/*
 * Packs key values into a binary blob and reads them back, checking the exact bytes, the limits
 * and damaged blobs. A helper plays one of two roles: as a writer it takes values through the
 * Append calls and hands out the blob with ToBstr or Bytes; after AttachBlob it is a reader that
 * steps through the values with NextString and NextDouble. The blob starts with a four-byte mask,
 * lowest bit for the first value, in which a set bit marks a number. The values follow in order,
 * texts zero-terminated and padded to an even length, numbers as eight-byte little-endian doubles.
 */
#include "dataobjects/rec_id_key_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// One key value: a text, or a number when text is null; missing values are placeholders.
struct Value {
    const char* text;
    double number;
    // The default lets the cases leave this out for a value that is present.
    bool missing = false;
};

// The length is taken in bytes because a blob holds zero bytes and may have an odd length, so
// neither a terminator nor a character count would give its end.
std::vector<unsigned char> Bytes(BSTR blob) {
    const auto* data = reinterpret_cast<const unsigned char*>(blob);
    return std::vector<unsigned char>(data, data + SysStringByteLen(blob));
}

// Packs the values; the blob's bytes, empty when no blob was made.
std::vector<unsigned char> Pack(const std::vector<Value>& values, RecIdKeyHelper& key) {
    // A refused value is reported but does not stop the loop, so one bad append can also show up
    // as a wrong blob in the caller.
    for (const Value& v : values)
        EXPECT_EQ(v.text ? key.AppendString(v.text, v.missing)
                         : key.AppendDouble(v.number, v.missing),
                  RecIdKeyHelper::kOk);
    BSTR blob = nullptr;
    if (key.ToBstr(&blob) != RecIdKeyHelper::kOk)
        return {};
    std::vector<unsigned char> bytes = Bytes(blob);
    // ToBstr leaves the string to its caller, so it is freed here once its bytes are copied.
    SysFreeString(blob);
    return bytes;
}

// Allocates by byte count, so that damaged blobs of odd length, such as the seven-byte one below,
// can be built. The caller frees the result.
BSTR Blob(const std::vector<unsigned char>& bytes) {
    return SysAllocStringByteLen(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<UINT>(bytes.size()));
}

TEST(RecIdKeyHelperTest, PacksKeysByteForByteAndReadsThemBack) {
    struct Case {
        const char* name;
        std::vector<Value> values;
        // In the first case the number is the second value, so bit 1 is set and the mask is 0x02.
        // The text AB takes two letters, a terminator and one byte of padding, and the double 12
        // ends in 0x28, 0x40.
        std::vector<unsigned char> want;
    } cases[] = {
        {"text then number",
         {{"AB", 0}, {nullptr, 12}},
         {0x02, 0, 0, 0, 'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0x28, 0x40}},
        {"one text, no padding", {{"ABC", 0}}, {0, 0, 0, 0, 'A', 'B', 'C', 0}},
        {"number then text",
         {{nullptr, 12}, {"AB", 0}},
         {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x28, 0x40, 'A', 'B', 0, 0}},
        {"empty text", {{"", 0}}, {0, 0, 0, 0, 0, 0}},
        {"texts keep even offsets",
         {{"A", 0}, {"", 0}, {"XYZ", 0}, {nullptr, -1.5}},
         {0x08, 0, 0, 0, 'A', 0, 0, 0, 'X', 'Y', 'Z', 0, 0, 0, 0, 0, 0, 0, 0xF8, 0xBF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecIdKeyHelper writer;
        const std::vector<unsigned char> bytes = Pack(c.values, writer);
        EXPECT_EQ(bytes, c.want);
        // The span does not own its bytes, so it is compared while the writer is still alive.
        const std::span<const unsigned char> inPlace = writer.Bytes();
        EXPECT_EQ(std::vector<unsigned char>(inPlace.begin(), inPlace.end()), c.want);

        BSTR blob = Blob(bytes);
        RecIdKeyHelper reader;
        reader.AttachBlob(blob);
        // Rewind runs between the passes and puts the cursor back on the first value; without it
        // the second pass would find only the end.
        for (int pass = 0; pass < 2; ++pass, reader.Rewind()) {
            for (const Value& v : c.values) {
                // Asking for a text first also tells the type: on a number it gives null and does
                // not move, so NextDouble can then read the same value.
                const char* text = reader.NextString();
                if (v.text) {
                    ASSERT_NE(text, nullptr);
                    EXPECT_STREQ(text, v.text);
                } else {
                    EXPECT_EQ(text, nullptr);
                    EXPECT_EQ(reader.NextDouble(), v.number);
                }
            }
            // Past the last value the reader answers null and -1.0 and its index stays put. As
            // -1.0 could also be a stored number, the return value alone does not prove the end.
            EXPECT_EQ(reader.NextString(), nullptr);
            EXPECT_EQ(reader.NextDouble(), -1.0);
            EXPECT_EQ(reader.Index(), c.values.size());
        }
        SysFreeString(blob);
    }
}

// Span offsets count from behind the mask, and missing values still take up room. In the first
// case the missing text fills bytes 0 and 1, so AB with terminator and padding runs from 2 to 6.
// The state is 0 before any present value, 1 while the run is still open and 2 once a missing
// value has closed it.
TEST(RecIdKeyHelperTest, TheSpanIsTheFirstRunOfPresentValues) {
    struct Case {
        const char* name;
        std::vector<Value> values;
        unsigned start, end, state;
    } cases[] = {
        {"only the second of three", {{"", 0, true}, {"AB", 0}, {nullptr, 0, true}}, 2, 6, 2},
        {"all present", {{"AB", 0}, {nullptr, 12}}, 0, 12, 1},
        {"none present", {{"", 0, true}, {nullptr, 0, true}}, 0, 0, 0},
        {"a second run does not count", {{nullptr, 1}, {nullptr, 0, true}, {nullptr, 3}}, 0, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecIdKeyHelper key;
        Pack(c.values, key);
        EXPECT_EQ(key.SpanStart(), c.start);
        EXPECT_EQ(key.SpanEnd(), c.end);
        EXPECT_EQ(key.SpanState(), c.state);
        EXPECT_EQ(key.HasPresentValue(), c.state != 0);
    }
}

TEST(RecIdKeyHelperTest, RefusesValuesBeyondItsLimitsWithoutWritingThem) {
    // 4 mask bytes + 8187 text bytes + terminator fill the 8192 bytes exactly.
    const std::string fits(8187, 'x');
    // One letter more makes 4 + 8188 + 1 = 8193 bytes, a single byte over the capacity.
    const std::string tooLong(8188, 'x');
    {
        RecIdKeyHelper key;
        EXPECT_EQ(key.AppendString(tooLong.c_str(), false), RecIdKeyHelper::kTooLarge);
        // The refused text took no slot, so the writer still counts as empty and can accept the
        // text that fits.
        EXPECT_EQ(key.Index(), 0u);
        BSTR blob = nullptr;
        EXPECT_EQ(key.ToBstr(&blob), RecIdKeyHelper::kEmpty);
        EXPECT_EQ(key.AppendString(fits.c_str(), false), RecIdKeyHelper::kOk);
        EXPECT_EQ(key.AppendDouble(1, false), RecIdKeyHelper::kTooLarge);
        // Even an empty text needs its terminator, for which a full buffer has no room.
        EXPECT_EQ(key.AppendString("", false), RecIdKeyHelper::kTooLarge);
        ASSERT_EQ(key.ToBstr(&blob), RecIdKeyHelper::kOk);
        EXPECT_EQ(SysStringByteLen(blob), RecIdKeyHelper::kCapacity);
        SysFreeString(blob);
    }
    {
        RecIdKeyHelper key;
        // The mask has 32 bits, one per value. The 32 doubles fill just 260 bytes, so the next
        // append fails on the count and not on the size.
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(key.AppendDouble(i, false), RecIdKeyHelper::kOk);
        EXPECT_EQ(key.AppendDouble(32, false), RecIdKeyHelper::kTooMany);
        EXPECT_EQ(key.AppendString("A", false), RecIdKeyHelper::kTooMany);
        BSTR blob = nullptr;
        ASSERT_EQ(key.ToBstr(&blob), RecIdKeyHelper::kOk);
        EXPECT_EQ(SysStringByteLen(blob), 4u + 32 * 8);
        SysFreeString(blob);
    }
}

// Every value is checked against the blob's real length before it is handed out. A text needs its
// terminator inside the blob, but the padding after it may be missing, as in the last case.
TEST(RecIdKeyHelperTest, AReaderNeverReadsPastItsBlob) {
    struct Case {
        const char* name;
        std::vector<unsigned char> blob;
        std::optional<std::string> text; // what NextString gives first
        double number;                   // what NextDouble gives after that
    } cases[] = {
        {"text without terminator", {0, 0, 0, 0, 'A', 'B'}, std::nullopt, -1.0},
        {"number cut short", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x28}, std::nullopt, -1.0},
        {"shorter than the mask", {1, 0}, std::nullopt, -1.0},
        {"no value", {1, 0, 0, 0}, std::nullopt, -1.0},
        {"padding missing at the end", {0, 0, 0, 0, 'A', 'B', 0}, "AB", -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSTR blob = Blob(c.blob);
        RecIdKeyHelper reader;
        reader.AttachBlob(blob);
        const char* text = reader.NextString();
        // Null becomes nullopt first, because a std::string must not be built from a null pointer.
        EXPECT_EQ(text ? std::optional<std::string>(text) : std::nullopt, c.text);
        EXPECT_EQ(reader.NextDouble(), c.number);
        EXPECT_EQ(reader.NextString(), nullptr);
        SysFreeString(blob);
    }
}

// The role is fixed by AttachBlob: a writer answers reads as if at the end, and a reader refuses
// appends and ToBstr with kNotWriter, leaving the out pointer untouched.
TEST(RecIdKeyHelperTest, WritersAndReadersRefuseTheOtherRole) {
    RecIdKeyHelper writer;
    ASSERT_EQ(writer.AppendString("A", false), RecIdKeyHelper::kOk);
    EXPECT_EQ(writer.NextString(), nullptr);
    EXPECT_EQ(writer.NextDouble(), -1.0);

    BSTR blob = Blob({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x28, 0x40});
    RecIdKeyHelper reader;
    reader.AttachBlob(blob);
    EXPECT_EQ(reader.AppendString("A", false), RecIdKeyHelper::kNotWriter);
    EXPECT_EQ(reader.AppendDouble(1, false), RecIdKeyHelper::kNotWriter);
    BSTR out = nullptr;
    EXPECT_EQ(reader.ToBstr(&out), RecIdKeyHelper::kNotWriter);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(reader.Bytes().empty());
    EXPECT_TRUE(RecIdKeyHelper().Bytes().empty()) << "a writer without values has no blob";
    // A number is not read as a text, and reading it as one leaves the cursor where it was.
    EXPECT_EQ(reader.NextString(), nullptr);
    EXPECT_EQ(reader.NextDouble(), 12.0);
    SysFreeString(blob);
}

} // namespace
