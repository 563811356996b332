#include "platform/dbserver/statement_limits.h"

#include "platform/dbserver/checked_math.h"

#include <charconv>
#include <unordered_set>

namespace platform::dbserver {

namespace {

// A plain number of this many characters or fewer is below 1e308 and fits an 8-byte float.
constexpr size_t kPlainFloatDigits = 308;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The power of ten of the literal's first significant digit (0 for "1.5e0", -2 for "0.01"), for a
// literal that is not zero.
long long Magnitude(std::string_view number) {
    size_t i = 0;
    while (i < number.size() && number[i] == '0')
        ++i;
    long long magnitude = -1;
    for (; i < number.size() && IsDigit(number[i]); ++i)
        ++magnitude;
    if (magnitude < 0 && i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && number[i] == '0'; ++i)
            --magnitude;
    }
    const size_t exponent = number.find_first_of("eE");
    if (exponent == std::string_view::npos)
        return magnitude;
    size_t k = exponent + 1;
    const bool negative = k < number.size() && number[k] == '-';
    if (k < number.size() && (number[k] == '-' || number[k] == '+'))
        ++k;
    long long power = 0;
    for (; k < number.size() && IsDigit(number[k]); ++k)
        power = power < 1000000 ? power * 10 + (number[k] - '0') : power; // far beyond any float
    return negative ? magnitude - power : magnitude + power;
}

// The number of values of the list in the parenthesised group at open, counted up to limit + 1.
size_t ListValues(const StatementItems& items, size_t open, size_t limit) {
    const size_t close = items.Match(open);
    if (close == open + 1)
        return 0;
    size_t values = 1;
    for (size_t i = open + 1; i < close && values <= limit; i = items.Skip(i))
        values += items.IsSymbol(i, close, ",") ? 1 : 0;
    return values;
}

bool IsBeyondPower(std::string_view number, int power) {
    if (power == 0 || (number.size() > 1 && (number[1] == 'x' || number[1] == 'X')))
        return false;
    return IsNonZeroNumberLiteral(number) && Magnitude(number) >= power;
}

// The characters of a text literal ('it''s' holds 4), its text read as UTF-8, counted up to
// limit + 1.
bool IsLongText(const Token& token, size_t limit) {
    if (token.text.size() <= limit + 2)
        return false; // no text holds more characters than bytes
    std::string_view text = token.text.substr(token.text.find('\'') + 1);
    text.remove_suffix(1);
    size_t characters = 0;
    for (size_t i = 0; i < text.size() && characters <= limit; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue; // a continuation byte of a character counted already
        if (text[i] == '\'')
            ++i; // '' is one quote
        ++characters;
    }
    return characters > limit;
}

// A name as the server tells names apart: case ignored, but for a quoted name where the server
// keeps its case.
std::string NameKey(const Token& token, bool quoted_case) {
    std::string key = NameOf(token);
    if (token.kind == TokenKind::QuotedName && quoted_case)
        return key;
    for (char& c : key)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return key;
}

// The second naming of a column in the column list of the INSERT whose INTO is item into, or
// kNoItem.
size_t TwiceNamedColumn(const StatementItems& items, size_t into, bool quoted_case) {
    if (into == 0 || !items.IsWord(into - 1, kNoItem, "INSERT"))
        return kNoItem;
    size_t open = into + 1;
    while (open < items.size() && items.At(open).IsName() && !items.At(open).Is("VALUES") &&
           !items.At(open).Is("SELECT"))
        open = items.IsSymbol(open + 1, kNoItem, ".") ? open + 2 : open + 1;
    if (!items.IsSymbol(open, kNoItem, "(") || items.IsWord(open + 1, kNoItem, "SELECT"))
        return kNoItem;
    std::unordered_set<std::string> names;
    for (const auto& [begin, end] : items.Split(open + 1, items.Match(open))) {
        if (end == begin + 1 && items.At(begin).IsName() &&
            !names.insert(NameKey(items.At(begin), quoted_case)).second)
            return begin;
    }
    return kNoItem;
}

bool IsLongName(const Token& token, size_t length) {
    if (token.text.size() <= length)
        return false; // a quoted name is no longer than its text
    return token.kind == TokenKind::Word || NameOf(token).size() > length;
}

} // namespace

bool OverflowsFloat(std::string_view number) {
    if (number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))
        return false; // a binary constant
    if (number.size() <= kPlainFloatDigits && number.find_first_of("eE") == std::string_view::npos)
        return false;
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(number.data(), number.data() + number.size(), value);
    // Out of range either way: too large when its first digit stands at or above the point.
    return read.ec == std::errc::result_out_of_range && Magnitude(number) >= 0;
}

bool LosesDigits(std::string_view number, bool float_exponent) {
    if (number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))
        return false; // a binary constant
    // Up to 17 significant digits may be the text of an 8-byte float (the shortest text that
    // reads back as one has at most 17), which a float column keeps as the servers do; a decimal
    // column's own check refuses such a value where it needs more than the 15 digits a float
    // keeps exactly.
    constexpr int kFloatDigits = 17;
    const size_t exponent = number.find_first_of("eE");
    if (exponent != std::string_view::npos && float_exponent)
        return false;
    const std::string_view mantissa = number.substr(0, exponent);
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false; // zero
    const size_t last = mantissa.find_last_of("123456789");
    const size_t point = mantissa.find('.');
    const size_t digits = last - first + 1 - (point > first && point < last ? 1 : 0);
    if (digits <= kFloatDigits)
        return false;
    // A whole number beyond an 8-byte integer is taken as the float nearest to it, as a key or a
    // count compared with it finds no row either way; a column that would keep it changed refuses
    // it by its own check.
    return exponent != std::string_view::npos || point != std::string_view::npos;
}

StatementBreach FirstBreach(const StatementItems& items, const StatementLimits& limits) {
    for (size_t i = 0; i < items.size(); ++i) {
        const Token& token = items.At(i);
        switch (token.kind) {
        case TokenKind::Number:
            if (OverflowsFloat(token.text) || IsBeyondPower(token.text, limits.number_power))
                return {LimitBreach::FloatOverflow, i};
            if (LosesDigits(token.text, limits.float_exponent))
                return {LimitBreach::InexactNumber, i};
            break;
        case TokenKind::String:
        case TokenKind::NationalString:
            if (limits.text_length != 0 && IsLongText(token, limits.text_length))
                return {LimitBreach::LongText, i};
            break;
        case TokenKind::Word:
            if (token.Is("INTO")) {
                const size_t twice = TwiceNamedColumn(items, i, limits.quoted_case);
                if (twice != kNoItem)
                    return {LimitBreach::TwiceNamed, twice};
            }
            if (limits.list_values != 0 && token.Is("IN") && items.IsSymbol(i + 1, kNoItem, "(") &&
                !items.IsWord(i + 2, kNoItem, "SELECT") && !items.IsWord(i + 2, kNoItem, "WITH") &&
                ListValues(items, i + 1, limits.list_values) > limits.list_values)
                return {LimitBreach::LongList, i + 1};
            [[fallthrough]];
        case TokenKind::QuotedName:
        case TokenKind::BracketName:
            if (limits.name_length != 0 && IsLongName(token, limits.name_length))
                return {LimitBreach::LongName, i};
            break;
        default:
            break;
        }
    }
    return {};
}

} // namespace platform::dbserver
