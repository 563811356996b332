#include "platform/dbserver/sql_value.h"

#include "platform/dbserver/server_error.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace platform::dbserver {

namespace {

std::string_view Trimmed(const std::string& text) {
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t'))
        view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t'))
        view.remove_suffix(1);
    if (!view.empty() && view.front() == '+')
        view.remove_prefix(1);
    return view;
}

[[noreturn]] void ThrowNotConvertible(const char* target) {
    throw ServerError(ErrorKind::Conversion,
                      std::string("A text value could not be converted to ") + target + ".");
}

} // namespace

SqlValue SqlValue::Int(std::int64_t value) {
    SqlValue v;
    v.kind = Kind::Integer;
    v.integer = value;
    return v;
}

SqlValue SqlValue::Double(double value) {
    SqlValue v;
    v.kind = Kind::Real;
    v.real = value;
    return v;
}

SqlValue SqlValue::Text(std::string text) {
    SqlValue v;
    v.kind = Kind::Text;
    v.bytes = std::move(text);
    return v;
}

SqlValue SqlValue::Blob(std::string bytes) {
    SqlValue v;
    v.kind = Kind::Blob;
    v.bytes = std::move(bytes);
    return v;
}

std::int64_t SqlValue::AsInt64() const {
    switch (kind) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        return integer;
    case Kind::Real:
        if (!std::isfinite(real) || real >= 9223372036854775808.0 || real < -9223372036854775808.0)
            throw ServerError(ErrorKind::Overflow,
                              "Arithmetic overflow converting a number to bigint.");
        return static_cast<std::int64_t>(real);
    case Kind::Text: {
        const std::string_view view = Trimmed(bytes);
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
        if (ec == std::errc::result_out_of_range)
            throw ServerError(ErrorKind::Overflow,
                              "Arithmetic overflow converting a text to bigint.");
        if (ec != std::errc() || end != view.data() + view.size() || view.empty())
            ThrowNotConvertible("an integer");
        return value;
    }
    case Kind::Blob:
        break;
    }
    ThrowNotConvertible("an integer");
}

double SqlValue::AsDouble() const {
    switch (kind) {
    case Kind::Null:
        return 0.0;
    case Kind::Integer:
        return static_cast<double>(integer);
    case Kind::Real:
        return real;
    case Kind::Text: {
        const std::string_view view = Trimmed(bytes);
        double value = 0.0;
        const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
        if (ec == std::errc::result_out_of_range)
            throw ServerError(ErrorKind::Overflow,
                              "Arithmetic overflow converting a text to float.");
        if (ec != std::errc() || end != view.data() + view.size() || view.empty())
            ThrowNotConvertible("a number");
        return value;
    }
    case Kind::Blob:
        break;
    }
    ThrowNotConvertible("a number");
}

std::string SqlValue::AsText() const {
    char buffer[64];
    switch (kind) {
    case Kind::Null:
        return {};
    case Kind::Integer: {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, integer);
        return std::string(buffer, result.ptr);
    }
    case Kind::Real: {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, real);
        return std::string(buffer, result.ptr);
    }
    case Kind::Text:
    case Kind::Blob:
        break;
    }
    return bytes;
}

} // namespace platform::dbserver
