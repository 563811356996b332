/*
 * Builds procedure files in memory as a list of finished records, which Bytes joins in order and
 * Save writes out. The named record methods put together a body and pass it to Record, which adds
 * type, length, padding and check byte. Expressions are built inside out as byte strings and go
 * into an entry's body. End counts what is there when it is called, so it belongs after the other
 * records, and damages come last.
 */
#include "support/dbq_writer.h"

#include "support/temp_dir.h"

#include <stdexcept>

namespace testsupport {

namespace {

constexpr int kMinBody = 4;

char Byte(unsigned value) {
    return static_cast<char>(value & 0xFF);
}

void SetCheckByte(std::string& record) {
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < record.size(); ++i)
        sum += static_cast<unsigned char>(record[i]);
    // If the other bytes add up to 300, the remainder is 44 and the check byte 212, which makes
    // 512. A remainder of 0 gives 256, which Byte cuts to 0.
    record.back() = Byte(256 - sum % 256);
}

} // namespace

namespace dbqexpr {

std::string Null() {
    return std::string(1, Byte(160));
}
// Int(300) gives the bytes 161, 44, 1: the operator, then the low byte before the high one.
std::string Int(unsigned value) {
    return Byte(161) + DbqWriter::U16(value);
}
std::string Long(std::int32_t value) {
    return Byte(162) + DbqWriter::U32(static_cast<std::uint32_t>(value));
}
std::string Str(const std::string& text) {
    return Byte(163) + DbqWriter::Counted(text);
}
std::string Bool(bool value) {
    return std::string{Byte(164), Byte(value ? 1 : 0)};
}
std::string Double(const std::string& text) {
    return Byte(165) + DbqWriter::Counted(text);
}
std::string Time(const std::string& text) {
    return Byte(166) + DbqWriter::Counted(text);
}
std::string Name(const std::string& name) {
    return Byte(177) + DbqWriter::Counted(name);
}
std::string FuncName(const std::string& name) {
    return Byte(178) + DbqWriter::Counted(name);
}
std::string Op(int code, const std::string& left, const std::string& right) {
    return Byte(static_cast<unsigned>(code)) + left + right;
}
std::string Unary(int code, const std::string& operand) {
    return Byte(static_cast<unsigned>(code)) + operand;
}
std::string Call(const std::string& function, const std::vector<std::string>& arguments) {
    std::string list = arguments.empty() ? Null() : arguments.back();
    // Works from the last argument to the first, so the chain nests to the right: for a, b, c the
    // list becomes 183 a (183 b c). The last argument is already in the list and is skipped;
    // without arguments there is nothing to skip.
    for (auto it = arguments.rbegin() + (arguments.empty() ? 0 : 1); it != arguments.rend(); ++it)
        list = Op(183, *it, list);
    return Op(182, FuncName(function), list);
}

} // namespace dbqexpr

std::string DbqWriter::Counted(const std::string& text) {
    // The length has a single byte, so a longer text could not be told from a shorter one.
    if (text.size() > 255)
        throw std::invalid_argument("counted string over 255 bytes");
    return Byte(static_cast<unsigned>(text.size())) + text;
}

std::string DbqWriter::U16(unsigned value) {
    return std::string{Byte(value), Byte(value >> 8)};
}

std::string DbqWriter::U32(std::uint32_t value) {
    return std::string{Byte(value), Byte(value >> 8), Byte(value >> 16), Byte(value >> 24)};
}

DbqWriter& DbqWriter::Record(int type, const std::string& body) {
    std::string padded = body;
    if (padded.size() < kMinBody)
        padded.resize(kMinBody, '\0');
    // The length covers the body and the check byte but not the three bytes of type and length: a
    // two-byte body is padded to four, gets length 5 and takes 8 bytes in the file.
    const auto length = static_cast<unsigned>(padded.size() + 1);
    std::string record = Byte(static_cast<unsigned>(type)) + U16(length) + padded + '\0';
    // Must run after the length and padding are in place, since the sum covers them.
    SetCheckByte(record);
    m_records.push_back(record);
    return *this;
}

DbqWriter& DbqWriter::Header(int version, const std::string& producer) {
    const std::string magic{Byte(4), 'V', 'T', 'L', Byte(0x1A)};
    return Record(32, magic + Byte(static_cast<unsigned>(version)) + '\0' + Counted(producer));
}

DbqWriter& DbqWriter::End(int countDelta, int offsetDelta) {
    // One type byte, two length bytes, six body bytes (count and offset) and the check byte.
    constexpr std::size_t kEndRecordSize = 10;
    // The end record counts itself, and the offset points just behind it: after a default header
    // of 16 bytes the count is 2 and the offset 26.
    const auto count = static_cast<unsigned>(RecordCount() + 1 + countDelta);
    const auto offset = static_cast<std::uint32_t>(Bytes().size() + kEndRecordSize + offsetDelta);
    return Record(33, U16(count) + U32(offset));
}

DbqWriter& DbqWriter::Group(const std::string& name, unsigned version) {
    return Record(55, U16(0) + U16(version) + Counted(name));
}

DbqWriter& DbqWriter::Entry(const std::string& name, const std::string& expression, unsigned kind,
                            unsigned version) {
    // For a kind other than 0 the expression is dropped, even when one was given.
    return Record(103, U16(version) + Byte(kind) + Counted(name) + (kind == 0 ? expression : ""));
}

DbqWriter& DbqWriter::Function(const std::string& name, const std::string& target,
                               const std::string& argument, const std::string& rights,
                               unsigned version, const std::vector<std::string>& conditions) {
    std::string body = U16(version) + Counted(name) + Counted(target) + Counted(argument);
    // Three conditions are written in every case: missing ones as empty counted strings, those
    // beyond the third not at all.
    for (std::size_t i = 0; i < 3; ++i)
        body += Counted(i < conditions.size() ? conditions[i] : "");
    if (version != 1)
        body += Counted(rights);
    return Record(106, body);
}

DbqWriter& DbqWriter::Description(unsigned subtype, const std::string& text) {
    return Record(136, U16(subtype) + Counted(text));
}

DbqWriter& DbqWriter::Statement(int type, const std::vector<std::string>& texts, unsigned version) {
    std::string body = U16(version) + U16(static_cast<unsigned>(type));
    for (const std::string& text : texts)
        body += Counted(text);
    return Record(107, body);
}

std::string& DbqWriter::At(int index) {
    const int n = RecordCount();
    // With three records, -1 becomes 2, the last one, while -4 becomes -1 and throws.
    const int i = index < 0 ? n + index : index;
    if (i < 0 || i >= n)
        throw std::out_of_range("no such record");
    return m_records[static_cast<std::size_t>(i)];
}

DbqWriter& DbqWriter::BreakCheckByte(int index) {
    std::string& record = At(index);
    // One more than the right value leaves the record's sum at 1 modulo 256; 255 wraps to 0.
    record.back() = Byte(static_cast<unsigned char>(record.back()) + 1);
    return *this;
}

DbqWriter& DbqWriter::SetLength(int index, unsigned length) {
    std::string& record = At(index);
    record[1] = Byte(length);
    record[2] = Byte(length >> 8);
    // Summed over the bytes really present, not over the new length, so that the length is the
    // record's only damage.
    SetCheckByte(record);
    return *this;
}

std::string DbqWriter::Bytes() const {
    std::string bytes;
    for (const std::string& record : m_records)
        bytes += record;
    return bytes;
}

void DbqWriter::Save(const std::string& path) const {
    WriteFile(path, Bytes());
}

} // namespace testsupport
