#include "platform/dbserver/mssql_text_functions.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/case_functions.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/like_pattern.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <algorithm>
#include <cstdint>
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
    sqlite3_result_int(
        context, MatchesLike(ArgumentText(argv[1]), ArgumentText(argv[0]),
                             escape ? std::optional<std::string_view>(*escape) : std::nullopt));
}

constexpr SqlFunction kFunctions[] = {
    {"len", 1, true, LenFunction},
    {"vtl_char", 1, true, CharFunction},
    {"charindex", 2, true, CharIndexFunction},
    {"charindex", 3, true, CharIndexFunction},
    {"datalength", 1, true, DataLengthFunction},
    {"datalength", 2, true, DataLengthFunction},
    {"substring", 3, true, SubstringFunction},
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
