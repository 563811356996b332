#pragma once
// Test support: procedure files (".dbq" and ".coq") written record by record, byte for byte as the
// loader reads them (little-endian integers, counted strings, a check byte that makes each
// record's sum 0 modulo 256), and the damages a file can carry. The system never writes these.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Prefix-encoded expressions (one operator byte, then its operands).
namespace dbqexpr {
std::string Null();
std::string Int(unsigned value);      // 161, two bytes
std::string Long(std::int32_t value); // 162, four bytes
std::string Str(const std::string& text);
std::string Bool(bool value);
std::string Double(const std::string& text);
std::string Time(const std::string& text); // fourteen digits
std::string Name(const std::string& name);
std::string FuncName(const std::string& name);
// A binary operator (179, 180, 182, 183, 193 to 203) over left and right.
std::string Op(int code, const std::string& left, const std::string& right);
// A unary operator (181, 204, 205).
std::string Unary(int code, const std::string& operand);
// A call of a built-in function: 182 over the name and its arguments (none: the null value;
// one: itself; more: a chain of 183 links).
std::string Call(const std::string& function, const std::vector<std::string>& arguments);
} // namespace dbqexpr

class DbqWriter {
public:
    // A counted string: its length byte and its bytes (at most 255).
    static std::string Counted(const std::string& text);
    static std::string U16(unsigned value);
    static std::string U32(std::uint32_t value);

    // Any record: type, length, body and check byte. Bodies shorter than four bytes are padded
    // with zeros, as every record carries at least four.
    DbqWriter& Record(int type, const std::string& body);
    // Header (32): magic, version, a byte, and the producer text (".dbq" files).
    DbqWriter& Header(int version = 4, const std::string& producer = "test");
    // End (33) with the file's record count and end offset, each shifted by the deltas.
    DbqWriter& End(int countDelta = 0, int offsetDelta = 0);
    DbqWriter& Group(const std::string& name, unsigned version = 0);
    // An entry with an expression (kind 0) or, with kind other than 0, a text-only entry.
    DbqWriter& Entry(const std::string& name, const std::string& expression, unsigned kind = 0,
                     unsigned version = 0);
    // A public-function declaration; field version 1 carries no rights letters.
    DbqWriter& Function(const std::string& name, const std::string& target,
                        const std::string& argument, const std::string& rights = "",
                        unsigned version = 2, const std::vector<std::string>& conditions = {});
    DbqWriter& Description(unsigned subtype, const std::string& text);
    // A statement record (107): field version, statement type and counted texts.
    DbqWriter& Statement(int type, const std::vector<std::string>& texts = {},
                         unsigned version = 0);
    DbqWriter& Procedure(const std::string& name) { return Statement(80, {name}); }
    DbqWriter& Call(const std::string& target, const std::string& argument = "",
                    const std::string& text = "") {
        return Statement(1, {target, argument, text});
    }
    DbqWriter& Block() { return Statement(2); }
    DbqWriter& If(const std::string& condition) { return Statement(3, {condition}); }
    DbqWriter& While(const std::string& condition) { return Statement(4, {condition}); }
    DbqWriter& Until(const std::string& condition) { return Statement(5, {condition}); }
    DbqWriter& Return(const std::string& value = "") { return Statement(6, {value}); }
    DbqWriter& Exit() { return Statement(7); }
    DbqWriter& Continue() { return Statement(8); }
    DbqWriter& Break() { return Statement(9); }
    DbqWriter& EndList() { return Statement(64); }
    DbqWriter& Empty() { return Statement(65); }
    // A pass-over record (41 to 70) counting the records that follow it.
    DbqWriter& PassOver(int type, unsigned count) { return Record(type, U16(count)); }

    // Damages of the record with the index (0 is the header; negative counts from the end).
    DbqWriter& BreakCheckByte(int index);
    // Sets the length field (the check byte is kept right for the new head).
    DbqWriter& SetLength(int index, unsigned length);

    int RecordCount() const { return static_cast<int>(m_records.size()); }
    // The file's bytes; Save writes them (replacing the file).
    std::string Bytes() const;
    void Save(const std::string& path) const;

private:
    std::string& At(int index);
    std::vector<std::string> m_records;
};

} // namespace testsupport
