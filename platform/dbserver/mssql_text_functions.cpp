#include "platform/dbserver/mssql_text_functions.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/case_functions.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/letter_order.h"
#include "platform/dbserver/like_pattern.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace platform::dbserver {

namespace {

// LEN: characters without the trailing blanks; bytes of a binary value.
void LenFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(context);
    case SQLITE_BLOB:
        return sqlite3_result_int(context, sqlite3_value_bytes(argv[0]));
    default: {
        std::string text = ArgumentText(argv[0]);
        text.erase(text.find_last_not_of(' ') + 1);
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(CharacterCount(text)));
    }
    }
}

// CHAR(n): the character of code page 1252 with the code n; NULL outside 0 to 255.
void CharFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const sqlite3_int64 code = sqlite3_value_int64(argv[0]);
    if (code < 0 || code > 255)
        return sqlite3_result_null(context);
    ResultText(context, platform::com::AnsiToUtf8(std::string(1, static_cast<char>(code))));
}

// CHARINDEX(find, text [, start]): the position (from 1) of find in text from the start on, as
// the default collation compares (letters without case); 0 when it is not there or empty.
void CharIndexFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const std::u32string find = FoldedCharacters(ArgumentText(argv[0]));
    const std::u32string text = FoldedCharacters(ArgumentText(argv[1]));
    sqlite3_int64 start = 1;
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL)
        start = std::max<sqlite3_int64>(1, sqlite3_value_int64(argv[2]));
    if (find.empty() || static_cast<size_t>(start) > text.size())
        return sqlite3_result_int(context, 0);
    const size_t at = text.find(find, static_cast<size_t>(start - 1));
    sqlite3_result_int64(context,
                         at == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(at + 1));
}

// DATALENGTH(x [, bytes]): the bytes the server holds the value in: a character of code page
// 1252 one (bytes for each of a national text: 2), an int 4 (a bigint 8), a float 8.
void DataLengthFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(context);
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_value_int64(argv[0]);
        return sqlite3_result_int(context, value >= INT32_MIN && value <= INT32_MAX ? 4 : 8);
    }
    case SQLITE_FLOAT:
        return sqlite3_result_int(context, 8);
    case SQLITE_BLOB:
        return sqlite3_result_int(context, sqlite3_value_bytes(argv[0]));
    default:
        sqlite3_result_int64(context,
                             static_cast<sqlite3_int64>(CharacterCount(ArgumentText(argv[0]))) *
                                 (argc > 1 ? sqlite3_value_int64(argv[1]) : 1));
    }
}

// SUBSTRING(text, start, length): the characters from start on, length of them, where the
// positions before the first count too (SUBSTRING('abc', 0, 2) is 'a'); 536 for a negative length.
void SubstringFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    const sqlite3_int64 start = sqlite3_value_int64(argv[1]);
    const sqlite3_int64 length = sqlite3_value_int64(argv[2]);
    if (length < 0)
        return FailFunction(context, ServerError(ErrorKind::Conversion,
                                                 "Invalid length parameter passed to the substring "
                                                 "function.",
                                                 536));
    const sqlite3_int64 first = std::max<sqlite3_int64>(start, 1);
    const sqlite3_int64 stop = start > INT64_MAX - length ? INT64_MAX : start + length;
    if (stop <= first)
        return ResultText(context, std::string());
    const std::string text = ArgumentText(argv[0]);
    const size_t skip = BytesOfCharacters(text, static_cast<size_t>(first - 1));
    const std::string rest = text.substr(skip);
    ResultText(context, rest.substr(0, BytesOfCharacters(rest, static_cast<size_t>(stop - first))));
}

// LEFT(text, n) and RIGHT(text, n) (vtl_left, vtl_right): the first or last n characters, all of
// a shorter text; 536 for a negative n, as the server fails it.
void EndFunction(sqlite3_context* context, sqlite3_value** argv, bool left) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    if (count < 0)
        return FailFunction(context, ServerError(ErrorKind::Conversion,
                                                 std::string("Invalid length parameter passed to "
                                                             "the ") +
                                                     (left ? "left" : "right") + " function.",
                                                 536));
    const std::string text = ArgumentText(argv[0]);
    const size_t characters = CharacterCount(text);
    const size_t keep =
        static_cast<size_t>(std::min<sqlite3_int64>(count, static_cast<sqlite3_int64>(characters)));
    if (left)
        return ResultText(context, text.substr(0, BytesOfCharacters(text, keep)));
    ResultText(context, text.substr(BytesOfCharacters(text, characters - keep)));
}

void LeftFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    EndFunction(context, argv, true);
}

void RightFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    EndFunction(context, argv, false);
}

// REPLACE(text, find, replacement): every occurrence of find, as the default collation compares
// (letters without case), replaced; an empty find changes nothing.
void ReplaceFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    const std::string text = ArgumentText(argv[0]);
    const std::u32string folded = FoldedCharacters(text);
    const std::u32string find = FoldedCharacters(ArgumentText(argv[1]));
    if (find.empty() || folded.size() != CharacterCount(text))
        return ResultText(context, text);
    const std::string replacement = ArgumentText(argv[2]);
    std::string out;
    size_t done = 0;       // characters of text written or replaced
    size_t done_bytes = 0; // their bytes
    for (size_t at = folded.find(find); at != std::u32string::npos;
         at = folded.find(find, at + find.size())) {
        const size_t at_bytes =
            done_bytes + BytesOfCharacters(std::string_view(text).substr(done_bytes), at - done);
        out.append(text, done_bytes, at_bytes - done_bytes);
        out += replacement;
        done_bytes =
            at_bytes + BytesOfCharacters(std::string_view(text).substr(at_bytes), find.size());
        done = at + find.size();
    }
    out.append(text, done_bytes, std::string::npos);
    ResultText(context, out);
}

// The default collation's order, which LIKE's ranges follow: one collator per thread, opened at
// its first range.
const LetterOrder* CollationOrder() {
    thread_local const std::unique_ptr<LetterOrder> order = std::make_unique<LetterOrder>();
    return order.get();
}

// Whether the pattern holds a set, whose ranges need the collation's order.
bool HasSet(std::string_view pattern) {
    return pattern.find('[') != std::string_view::npos;
}

// like(pattern, text [, escape]): "text LIKE pattern [ESCAPE escape]".
void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    std::optional<std::string> escape;
    if (argc > 2) {
        escape = ArgumentText(argv[2]);
        if (CharacterCount(*escape) != 1)
            return FailFunction(context, ServerError(ErrorKind::Syntax,
                                                     "The invalid escape character \"" + *escape +
                                                         "\" was specified in a LIKE predicate.",
                                                     506));
    }
    const std::string pattern = ArgumentText(argv[0]);
    sqlite3_result_int(context,
                       MatchesLike(ArgumentText(argv[1]), pattern,
                                   escape ? std::optional<std::string_view>(*escape) : std::nullopt,
                                   HasSet(pattern) ? CollationOrder() : nullptr));
}

// ASCII(text): the code page 1252 code of the first character; NULL for an empty text.
void AsciiFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const std::string text = ArgumentText(argv[0]);
    if (text.empty())
        return sqlite3_result_null(context);
    const std::string first = platform::com::Utf8ToAnsi(text.substr(0, BytesOfCharacters(text, 1)));
    sqlite3_result_int(context, static_cast<unsigned char>(first.empty() ? '?' : first[0]));
}

// True when the text converts to one of the server's number types: int, decimal, float (with an
// exponent) or money (with a currency sign and digit groups). As the server's ISNUMERIC, a sign,
// a currency sign or a point alone counts as a number.
bool IsNumericText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    bool currency = false;
    bool sign = false;
    for (bool more = true; more && !text.empty();) {
        more = false;
        for (const std::string_view symbol : {"$", "\xC2\xA3", "\xE2\x82\xAC", "\xC2\xA5"}) {
            if (!currency && text.starts_with(symbol)) {
                text.remove_prefix(symbol.size());
                currency = more = true;
            }
        }
        if (!sign && !text.empty() && (text.front() == '+' || text.front() == '-')) {
            text.remove_prefix(1);
            sign = more = true;
        }
    }
    bool digits = false;
    bool point = false;
    bool groups = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else if (c == ',' && !point && digits)
            groups = true;
        else
            break;
    }
    if (i == text.size())
        return true;
    // An exponent: float only, after digits.
    if (currency || groups || !digits ||
        (text[i] != 'e' && text[i] != 'E' && text[i] != 'd' && text[i] != 'D'))
        return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// ISNUMERIC(x): 1 for a number or a text that converts to one, 0 otherwise (NULL included).
void IsNumericFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
    case SQLITE_BLOB:
        return sqlite3_result_int(context, 0);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_int(context, 1);
    default:
        sqlite3_result_int(context, IsNumericText(ArgumentText(argv[0])) ? 1 : 0);
    }
}

// STR(number [, length [, decimals]]): the number right-justified in length characters (10) with
// decimals digits after the point (0, at most 16), rounded; fewer decimals where the whole part
// needs their room, length asterisks where even the whole part does not fit. NULL for a length
// outside 1 to 8000.
void StrFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    const double value = sqlite3_value_double(argv[0]);
    const sqlite3_int64 length = argc > 1 ? sqlite3_value_int64(argv[1]) : 10;
    sqlite3_int64 decimals =
        argc > 2 ? std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[2]), 0, 16) : 0;
    if (length < 1 || length > 8000)
        return sqlite3_result_null(context);
    for (;; --decimals) {
        char buffer[400];
        const int size =
            std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), value);
        if (size > 0 && size <= length) {
            std::string text(static_cast<size_t>(length - size), ' ');
            text.append(buffer, static_cast<size_t>(size));
            return ResultText(context, text);
        }
        if (decimals == 0)
            return ResultText(context, std::string(static_cast<size_t>(length), '*'));
    }
}

// PATINDEX(pattern, text): the position (from 1) of the first character from which the text
// matches the pattern under LIKE (a pattern beginning with % is looked for anywhere); 0 when the
// text does not match.
void PatIndexFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    std::string_view pattern;
    const std::string pattern_text = ArgumentText(argv[0]);
    pattern = pattern_text;
    const std::string text = ArgumentText(argv[1]);
    const bool anywhere = pattern.starts_with('%');
    while (pattern.starts_with('%'))
        pattern.remove_prefix(1);
    if (anywhere && pattern.empty())
        return sqlite3_result_int(context, text.empty() ? 0 : 1);
    const LetterOrder* order = HasSet(pattern) ? CollationOrder() : nullptr;
    std::string_view rest = text;
    for (sqlite3_int64 position = 1;; ++position) {
        if (MatchesLike(rest, pattern, std::nullopt, order))
            return sqlite3_result_int64(context, position);
        if (!anywhere || rest.empty())
            return sqlite3_result_int(context, 0);
        rest.remove_prefix(BytesOfCharacters(rest, 1));
    }
}

constexpr SqlFunction kFunctions[] = {
    {"ascii", 1, true, AsciiFunction},
    {"isnumeric", 1, true, IsNumericFunction},
    {"str", 1, true, StrFunction},
    {"str", 2, true, StrFunction},
    {"str", 3, true, StrFunction},
    {"patindex", 2, true, PatIndexFunction},
    {"len", 1, true, LenFunction},
    {"vtl_char", 1, true, CharFunction},
    {"charindex", 2, true, CharIndexFunction},
    {"charindex", 3, true, CharIndexFunction},
    {"datalength", 1, true, DataLengthFunction},
    {"datalength", 2, true, DataLengthFunction},
    {"substring", 3, true, SubstringFunction},
    {"vtl_left", 2, true, LeftFunction},
    {"vtl_right", 2, true, RightFunction},
    {"replace", 3, true, ReplaceFunction},
    {"like", 2, true, LikeFunction},
    {"like", 3, true, LikeFunction},
};

} // namespace

void AttachMSSqlTextFunctions(ServerConnection& connection) {
    AttachCaseFunctions(connection, CaseBlindOrder::Letters);
    RegisterFunctions(connection, kFunctions);
}

} // namespace platform::dbserver
