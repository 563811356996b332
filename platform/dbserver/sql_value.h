#pragma once
// One value as the database server holds it: NULL, a 64-bit integer, a double, a UTF-8 text or a
// byte string. Plain value type; conversions throw ServerError (conversion failed, overflow).

#include <cstdint>
#include <string>

namespace platform::dbserver {

struct SqlValue {
    enum class Kind { Null, Integer, Real, Text, Blob };

    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes; // the text (UTF-8) or the byte string

    static SqlValue Int(std::int64_t value);
    static SqlValue Double(double value);
    static SqlValue Text(std::string text);
    static SqlValue Blob(std::string bytes);

    bool IsNull() const { return kind == Kind::Null; }
    // The value as a number; a text must hold a number, NULL gives 0. A real is cut toward zero
    // for AsInt64. Throws ServerError (conversion) otherwise.
    std::int64_t AsInt64() const;
    double AsDouble() const;
    // The value as text: numbers in their shortest exact form, NULL as the empty text.
    std::string AsText() const;
};

} // namespace platform::dbserver
