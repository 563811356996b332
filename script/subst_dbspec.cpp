/*
 * Translates database-neutral tokens into SQL fragments by asking the context's folder, which
 * knows the dialect. The token table decides which names are accepted and whether an argument must
 * follow; the switch then builds the request, sends it through ask, and completes the answer where
 * it is just the opening of a function. Requests and answers are wide strings, while the rest
 * works in the ANSI code page. The consumed count is set last, so a declined call reports 0.
 */
#include "script/subst_dbspec.h"

#include "base/date_text.h"
#include "base/text_scan.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/wyd_field_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

// The requests the folder answers with its dialect's fragments.
constexpr std::u16string_view kNullFunction = u"#(DB_GET_NULL_STRING)";
constexpr std::u16string_view kToday = u"#(DB_GET_TODAY_STRING)";
constexpr std::u16string_view kYesterday = u"#(DB_GET_YESTERDAY_STRING)";
// Left open on purpose: the date and ")" are appended, giving for example "#(DB_SPECIFIC_DATE
// 20240131)".
constexpr std::u16string_view kDateLiteral = u"#(DB_SPECIFIC_DATE ";
constexpr std::u16string_view kExclusiveLock = u"#(DBSPEC_EXCLUSIVE_LOCK)";
constexpr std::u16string_view kLengthFunction = u"#(DBSPEC_LEN_STRING)";
// Unlike the other requests this one has no "#(" and no ")"; the argument follows the blank and
// ends the text.
constexpr std::u16string_view kFileName = u"DBSPEC_FILENAME ";

// The dates the dialects take: "YYYYMMDD".
constexpr std::size_t kDateLength = 8;

enum class Token { IsNull, Len, FileName, Date, Today, Yesterday, ExclusiveLock };

// One row of the token table. A new token needs a row there and a case in the switch of
// Substitute.
struct TokenName {
    std::string_view text;
    Token token;
    bool argument; // followed by white space and an argument; else directly by ")"
};

// In the order they are tried.
constexpr TokenName kTokens[] = {
    {"DBSpec_ISNULL", Token::IsNull, true},
    {"DBSpec_Len", Token::Len, true},
    {"DBSpec_Filename", Token::FileName, true},
    {"DBSpec_Date", Token::Date, true},
    {"DBSpec_ToDay", Token::Today, false},
    {"DBSpec_YesterDay", Token::Yesterday, false},
    {"DBSpec_Exclusive_Lock", Token::ExclusiveLock, false},
};

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string trimmed(std::string text) {
    trim(text.data(), text.c_str());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The result is copied into a new string while the buffer that unquote worked on still exists.
std::string unquoted(std::string text) {
    return unquote(text.data());
}

// The folder's non-empty answer to the request, in the ANSI code page; none when it fails.
std::optional<std::string> ask(IVantrelFolder& folder, std::u16string_view request) {
    // A failed call and an empty answer count alike, so callers have one case to test. The request
    // is passed with its length and needs no terminator.
    CComBSTR answer;
    if (FAILED(folder.Substitute(CComBSTR(static_cast<UINT>(request.size()), request.data()),
                                 &answer)) ||
        answer.Length() == 0)
        return std::nullopt;
    return platform::com::BstrToAnsi(answer);
}

std::optional<std::string> ask(IVantrelFolder& folder, std::u16string_view request,
                               const std::string& operand) {
    // The operand is converted from the ANSI code page, the same one the answer is converted back
    // to.
    std::u16string text(request);
    text += platform::com::AnsiToWide(operand);
    return ask(folder, text);
}

// Integers and single-precision numbers: NULL is replaced by 0 for them like for the other
// numbers, since the blank of text fields is no number on every server.
bool is_integer_field(int type) {
    switch (type) {
    case vtlTinyInt:
    case vtlSmallInt:
    case vtlInteger:
    case vtlBigInt:
    case vtlUnsignedTinyInt:
    case vtlUnsignedSmallInt:
    case vtlUnsignedInt:
    case vtlUnsignedBigInt:
    case vtlSingle:
        return true;
    default:
        return false;
    }
}

// The closing part of the null function for the field's type: its value for NULL.
const char* null_replacement(VTL_DB_WD& context, int field) {
    // The type letter alone does not settle it: a field with letter "C" can still have one of the
    // numeric types above and then gets 0 instead of a blank. Letters other than "C" and "N" get
    // NULL.
    switch (context.getFieldTypeLetter(field)) {
    case 'C':
        return is_integer_field(context.getFieldType(field)) ? ",0)" : ",' ')";
    case 'N':
        return ",0)";
    default:
        return ",NULL)";
    }
}

} // namespace

SubstResult SubstDBSpec::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr)
        return SubstResult::declined();
    const char* open = skipspace(text);
    const char* close = *open == '(' ? find_closing(open, '(', ')') : nullptr;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    IVantrelFolder* folder = wd != nullptr ? wd->getIFolder() : nullptr;
    // Without a folder there is no dialect to ask, so the call is declined before its keyword is
    // looked at.
    if (close == nullptr || folder == nullptr)
        return SubstResult::declined();
    const char* start = skipspace(open + 1);

    const TokenName* found = nullptr;
    std::string argument;
    for (const TokenName& name : kTokens) {
        // Compares just the length of the table's name, so a longer word also gets this far; the
        // check of what follows sorts it out.
        if (strncasecmp(start, name.text.data(), name.text.size()) != 0)
            continue;
        const char* after = start + name.text.size();
        // "(DBSpec_ToDay )" passes because only blanks stand before ")", while "(DBSpec_ToDay 1)"
        // does not. "(DBSpec_Len)" fails for want of white space behind the name.
        if (name.argument ? !is_space(*after) : skipspace(after) != close)
            continue;
        found = &name;
        if (name.argument)
            argument = trimmed(std::string(static_cast<const char*>(skipspace(after)), close));
        break;
    }
    if (found == nullptr)
        return SubstResult::declined();

    std::optional<std::string> result;
    switch (found->token) {
    case Token::IsNull: {
        // The name must be a field of the context, since its type selects the closing part.
        const int field = wd->getFieldNo(argument.c_str());
        if (field < 0)
            return SubstResult::declined();
        // If the folder answers "F(", a text field TITLE gives "F(TITLE,' ')" and a numeric field
        // NO gives "F(NO,0)".
        if (const std::optional<std::string> opening = ask(*folder, kNullFunction))
            result = *opening + argument + null_replacement(*wd, field);
        break;
    }
    case Token::Len:
        // The folder supplies the opening up to the argument, so the closing parenthesis is added
        // here.
        if (const std::optional<std::string> opening = ask(*folder, kLengthFunction))
            result = *opening + argument + ")";
        break;
    case Token::FileName:
        result = ask(*folder, kFileName, argument);
        break;
    case Token::Date: {
        // Quotes are removed before the substitution, and again afterwards because the substituted
        // value may bring its own.
        std::string date = unquoted(argument);
        if (!date.empty()) {
            const std::optional<std::string> substituted =
                getList() != nullptr ? getList()->Substitute(context, date.c_str()) : std::nullopt;
            date = trimmed(unquoted(trimmed(substituted.value_or(""))));
            // Cuts off a time behind the date: "20240131120000" becomes "20240131". A shorter text
            // keeps its length and fails the digit test below.
            date.resize(std::min(date.size(), kDateLength));
        }
        // Eight digits alone: the date enters the statement bare, and the check reads signs.
        const bool digits =
            date.size() == kDateLength &&
            std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The digit test comes first, so date_check sees nothing but eight digits. A missing list
        // or an empty argument leaves an empty date, which is declined here.
        if (!digits || date_check(date.c_str()) != 0)
            return SubstResult::declined();
        result = ask(*folder, kDateLiteral, date + ")");
        break;
    }
    case Token::Today:
        result = ask(*folder, kToday);
        break;
    case Token::Yesterday:
        result = ask(*folder, kYesterday);
        break;
    case Token::ExclusiveLock:
        result = ask(*folder, kExclusiveLock);
        break;
    }
    if (!result)
        return SubstResult::declined();
    // Counted from the start of text, so blanks before "(" are included.
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
    return SubstResult::replaced(std::move(*result));
}
