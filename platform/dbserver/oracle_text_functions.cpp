#include "platform/dbserver/oracle_text_functions.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/case_functions.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/oracle_conversion_functions.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace platform::dbserver {

namespace {

// CHR(n): the character of code page 1252 with the code n (n modulo 256, as Oracle takes it).
void ChrFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const sqlite3_int64 code = sqlite3_value_int64(argv[0]);
    if (code < 0)
        return FailFunction(context,
                            ServerError(ErrorKind::Conversion, "ORA-01722: invalid number", 1722));
    ResultText(context, platform::com::AnsiToUtf8(std::string(1, static_cast<char>(code & 0xff))));
}

// A value as || joins it: NULL as the empty text, a number as Oracle writes it (0.5 as ".5").
std::string ConcatText(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    return type == SQLITE_FLOAT || type == SQLITE_INTEGER ? OracleNumberText(value)
                                                          : ArgumentText(value);
}

// a || b: NULL only when both are NULL, as Oracle takes NULL for an empty text.
void ConcatFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL && sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    ResultText(context, ConcatText(argv[0]) + ConcatText(argv[1]));
}

// The pattern's characters from p and the text's from t match: % any characters, _ one.
bool Matches(const std::u32string& text, size_t t, const std::u32string& pattern, size_t p,
             char32_t escape) {
    while (p < pattern.size()) {
        const char32_t c = pattern[p];
        if (c == escape && p + 1 < pattern.size()) {
            if (t >= text.size() || text[t] != pattern[p + 1])
                return false;
            p += 2;
            ++t;
            continue;
        }
        if (c == U'%') {
            while (p < pattern.size() && pattern[p] == U'%')
                ++p;
            if (p == pattern.size())
                return true;
            for (size_t k = t; k <= text.size(); ++k) {
                if (Matches(text, k, pattern, p, escape))
                    return true;
            }
            return false;
        }
        if (t >= text.size() || (c != U'_' && c != text[t]))
            return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

// The characters of a UTF-8 text, case kept: each one's bytes (at most four) packed into one
// value, so that equal characters are equal values.
std::u32string Characters(const std::string& utf8) {
    std::u32string out;
    std::string_view rest(utf8);
    while (!rest.empty()) {
        const size_t n = BytesOfCharacters(rest, 1);
        char32_t packed = 0;
        for (size_t k = 0; k < n && k < 4; ++k)
            packed = (packed << 8) | static_cast<unsigned char>(rest[k]);
        out += packed;
        rest.remove_prefix(n);
    }
    return out;
}

// like(pattern, text [, escape]): "text LIKE pattern [ESCAPE escape]".
void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    char32_t escape = 0xFFFFFFFF; // no character packs to this
    if (argc > 2) {
        const std::u32string given = Characters(ArgumentText(argv[2]));
        if (given.size() != 1)
            return FailFunction(context, ServerError(ErrorKind::Syntax,
                                                     "ORA-01425: escape character must be "
                                                     "character string of length 1",
                                                     1425));
        escape = given[0];
    }
    sqlite3_result_int(context, Matches(Characters(ArgumentText(argv[1])), 0,
                                        Characters(ArgumentText(argv[0])), 0, escape));
}

// REPLACE(text, search [, replacement]): a missing or NULL replacement removes the search text,
// a NULL search text leaves the text as it is; an empty answer is NULL, as Oracle holds no empty
// text.
void ReplaceFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    std::string text = ArgumentText(argv[0]);
    const std::string search = ArgumentText(argv[1]);
    const std::string replacement = argc > 2 ? ArgumentText(argv[2]) : std::string();
    if (!search.empty()) {
        for (size_t at = text.find(search); at != std::string::npos;
             at = text.find(search, at + replacement.size()))
            text.replace(at, search.size(), replacement);
    }
    if (text.empty())
        return sqlite3_result_null(context);
    ResultText(context, text);
}

// vtl_ora_substr(text, position [, length]): SUBSTR as Oracle answers it, in characters: a
// position of 0 counts as 1, a negative one counts from the end, and one before the first or
// beyond the last character gives NULL, as does a length below 1 and an empty result; a
// position or a length with a fraction is cut to its whole part.
void SubstrFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    const std::string text = ArgumentText(argv[0]);
    // The byte offset of each character (UTF-8), and the end.
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            starts.push_back(at);
    }
    const auto characters = static_cast<long long>(starts.size());
    starts.push_back(text.size());
    const auto whole = [](sqlite3_value* value) {
        const double number = sqlite3_value_double(value);
        return number >= 9e18    ? 9000000000000000000LL
               : number <= -9e18 ? -9000000000000000000LL
                                 : static_cast<long long>(number);
    };
    long long first = whole(argv[1]);
    if (first == 0)
        first = 1;
    else if (first < 0)
        first += characters + 1;
    if (first < 1 || first > characters)
        return sqlite3_result_null(context);
    long long count = characters - first + 1;
    if (argc > 2)
        count = std::min(count, whole(argv[2]));
    if (count < 1)
        return sqlite3_result_null(context);
    const size_t begin = starts[static_cast<size_t>(first - 1)];
    ResultText(context, text.substr(begin, starts[static_cast<size_t>(first - 1 + count)] - begin));
}

// Two texts as Oracle compares text literals: the shorter one padded with blanks, then byte by
// byte.
int BlankPaddedCollation(void*, int a_size, const void* a, int b_size, const void* b) {
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    for (int i = 0; i < a_size || i < b_size; ++i) {
        const int l = i < a_size ? left[i] : ' ';
        const int r = i < b_size ? right[i] : ' ';
        if (l != r)
            return l - r;
    }
    return 0;
}

constexpr SqlFunction kFunctions[] = {
    {"chr", 1, true, ChrFunction},
    {"like", 2, true, LikeFunction},
    {"like", 3, true, LikeFunction},
    {"vtl_ora_concat", 2, true, ConcatFunction},
    {"replace", 2, true, ReplaceFunction},
    {"replace", 3, true, ReplaceFunction},
    {"vtl_ora_substr", 2, true, SubstrFunction},
    {"vtl_ora_substr", 3, true, SubstrFunction},
};

} // namespace

void AttachOracleTextFunctions(ServerConnection& connection) {
    AttachCaseFunctions(connection, CaseBlindOrder::CodePoints);
    RegisterFunctions(connection, kFunctions);
    if (sqlite3_create_collation_v2(connection.handle(), "vtl_blank_padded", SQLITE_UTF8, nullptr,
                                    BlankPaddedCollation, nullptr) != SQLITE_OK)
        connection.ThrowSqliteError();
}

} // namespace platform::dbserver
