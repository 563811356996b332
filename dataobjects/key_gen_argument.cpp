/*
 * Turns the text of a key request into a KeyGenRequest in one pass from left to right.
 * ScanKeyGenArgument takes one field, "=" and value per round and appends them to comma-joined
 * lists; after the first pair it also reads the generation type and leaves a counter description
 * to ReadCounter, which corrects it and rewrites the start value to suit. Both move the same scan
 * object, so each step must leave it on the token that the next one expects. Warnings only add a
 * message, while a refusal adds one and ends the pass, with the request partly filled.
 */
#include "dataobjects/key_gen_argument.h"

#include "base/error_log.h"
#include "interfaces/wyd_field_interface.h"
#include "script/qel_token.h"

#include <cstdint>

namespace {

// A counter cannot stand in a text longer than this: the start value is filled up to its place.
constexpr long kLongestCounterField = 8000;

// Copies the token, so the text stays valid when the scan moves on. At the end of the argument it
// is empty and therefore equals none of the signs it is compared with.
std::string Token(QEL_TOKEN& scan) {
    return std::string(scan.current(), scan.length());
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The leading digits of a token as a number, held at the largest 32-bit number (the widest a
// description may hold) rather than overflowing.
long LeadingNumber(const std::string& token) {
    // 64 bits leave room for one more digit after the largest value that passes the test:
    // "2147483648" returns 2147483647. "12ab" gives 12, and a token without a leading digit gives
    // 0.
    std::int64_t value = 0;
    for (size_t i = 0; i < token.size() && IsDigit(token[i]); ++i) {
        value = value * 10 + (token[i] - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<long>(value);
}

// The value token with its quotes removed and every quote made a blank; the warnings of
// unbalanced quotes go to messages.
std::string StartValue(const std::string& token, int pair, const std::string& folderName,
                       const std::string& argument, std::vector<std::string>& messages) {
    // 'AB' gives AB and '' gives the empty text. A lone quote must be caught first, as its first
    // and last character are the same and it would pass for balanced. Unbalanced text is kept
    // whole, so 'AB becomes a blank and AB.
    std::string value = token;
    if (!token.empty() && (token[0] == '\'' || token[0] == '"')) {
        if (token.size() < 2)
            messages.push_back(base::FormatTextF(
                "KeyGen - Startvalue %d Folder %s: Quotes not balanced or empty value \"%s\"", pair,
                folderName.c_str(), argument.c_str()));
        else if (token.back() == token.front())
            value = token.substr(1, token.size() - 2);
        else
            messages.push_back(
                base::FormatTextF("KeyGen - Startvalue %d Folder %s: Quotes not balanced \"%s\"",
                                  pair, folderName.c_str(), argument.c_str()));
    }
    // A blank instead of removal keeps the other characters at their places, which the counter's
    // offset relies on.
    for (char& c : value) {
        if (c == '\'' || c == '"')
            c = ' ';
    }
    return value;
}

// The counter description after the type token (the scan stands on it): zero fill, then up to
// three numbers each introduced by ":", clamped to the field; the start value is prepared for
// the counter. The scan is left on the first token that does not fit.
void ReadCounter(QEL_TOKEN& scan, long fieldLength, KeyGenRequest& request,
                 std::vector<std::string>& messages) {
    const std::string type = Token(scan);
    const bool zeroFill = type.size() >= 2 && type[1] == '0';
    long numbers[3] = {0, 0, 0};
    scan.next();
    // The number is looked for with a copy, so a ":" without one leaves the scan on that ":".
    // Numbers not given stay 0, which below means offset 0, the rest of the field and step 1.
    for (long& number : numbers) {
        if (Token(scan) != ":")
            break;
        QEL_TOKEN ahead(scan);
        ahead.next();
        if (ahead.length() == 0 || !IsDigit(*ahead.current()))
            break;
        number = LeadingNumber(Token(ahead));
        scan.assign(ahead);
        scan.next();
    }
    // With a field of 8, 4:4 stays as it is, 6:4 is cut to length 2, and 10:4 starts at 0 because
    // its offset lies outside. The sums are made in 64 bits since a written length may be the
    // largest 32-bit number.
    const std::int64_t field = fieldLength;
    std::int64_t offset = numbers[0];
    std::int64_t length = numbers[1];
    const std::int64_t step = numbers[2] <= 0 ? 1 : numbers[2];
    if (offset < 0 || offset >= field)
        offset = 0;
    if (length <= 0 || offset + length > field)
        length = field - offset;

    std::string value = request.startValues; // the first field's value alone so far
    const auto size = static_cast<std::int64_t>(value.size());
    if (size != field) {
        // The counter moves forward to the end of the value and grows by the same amount, so its
        // end stays put. With AB, offset 4 and length 4 it becomes offset 2 and length 6, both
        // ending at 8, and the description below gets these corrected numbers.
        if (size < offset) {
            length = offset - size + length;
            offset = size;
            messages.push_back(
                base::FormatTextF("KeyGen error Startvalue \"%s\" to short. offset adjusted to %ld",
                                  value.c_str(), static_cast<long>(offset)));
        } else if (size < offset + length && offset + length < field) {
            messages.push_back(base::FormatTextF(
                "KeyGen error Startvalue \"%s\" to short. empty Postfix expected ", value.c_str()));
        }
    }
    request.genSpec =
        base::FormatTextF("%s:%ld:%ld:%ld", zeroFill ? "0" : "", static_cast<long>(offset),
                          static_cast<long>(length), static_cast<long>(step));

    if (static_cast<std::int64_t>(value.size()) < offset + length)
        value.resize(static_cast<size_t>(offset + length), ' ');
    // Makes the counter's place numeric: what is no digit becomes a blank before the first digit
    // and 0 after it; zero fill acts as if a digit had been seen. At offset 2 and length 4, "ABx1"
    // filled up to six characters becomes "AB 100", or "AB0100" with zero fill. Blanks added to a
    // value without any digit or zero fill change nothing, so that value keeps its written length.
    bool digitSeen = zeroFill;
    bool changed = false;
    for (std::int64_t i = offset; i < offset + length; ++i) {
        char& c = value[static_cast<size_t>(i)];
        if (IsDigit(c)) {
            digitSeen = true;
            continue;
        }
        if (c == ' ' && !digitSeen)
            continue;
        const char now = digitSeen ? '0' : ' ';
        changed = changed || now != c;
        c = now;
    }
    if (changed)
        request.startValues = value;
}

} // namespace

bool ScanKeyGenArgument(const std::string& argument, const std::string& folderName,
                        const KeyGenFieldLookup& lookup, KeyGenRequest& request,
                        std::vector<std::string>& messages) {
    request = KeyGenRequest();
    QEL_SQ_TOKEN scan(argument.c_str(), static_cast<unsigned>(argument.size()));
    long firstLength = 0;
    long firstType = 0;
    // An argument without tokens never enters the loop and is accepted with all texts empty.
    for (int i = 0; scan.length() != 0; ++i) {
        const std::string name = Token(scan);
        const char* separator = i > 0 ? "," : "";
        request.fieldNames += separator + name;
        const std::optional<KeyGenFieldInfo> field = lookup(name);
        if (!field) {
            messages.push_back(base::FormatTextF(
                "KeyGen - Field %s not found in Folder %s. Can\xB4t create new Key on \"%s\".",
                name.c_str(), folderName.c_str(), argument.c_str()));
            return false;
        }
        request.fieldLengths += separator + std::to_string(field->length);
        if (i == 0) {
            firstLength = field->length;
            firstType = field->type;
        }
        scan.next();
        if (Token(scan) != "=") {
            messages.push_back(base::FormatTextF(
                "KeyGen - Field %d, Folder %s, invalid syntax (near '=') creating new Key on "
                "\"%s\".",
                i + 1, folderName.c_str(), argument.c_str()));
            return false;
        }
        scan.next();
        const std::string value = StartValue(Token(scan), i + 1, folderName, argument, messages);
        request.startValues += separator + value;
        if (i > 0)
            request.furtherValues += "," + value;
        scan.next();
        if (i > 0)
            continue;

        // The generation type of the first field.
        if (Token(scan) == ",") {
            scan.next();
            // An argument ending right after the comma gives no letter, and genSpec then stays
            // empty.
            const char letter = scan.length() != 0 ? *scan.current() : '\0';
            if (letter == 'D' || letter == 'd') {
                if (firstType == vtlLongVarChar || firstType == vtlLongVarWChar ||
                    firstLength > kLongestCounterField) {
                    messages.push_back(base::FormatTextF(
                        "KeyGen - Field %s, Folder %s: no counter on a long text field; no Key "
                        "created on \"%s\".",
                        name.c_str(), folderName.c_str(), argument.c_str()));
                    return false;
                }
                request.counter = true;
                // ReadCounter has already moved past the description, so there is no further step
                // here as there is after a letter.
                ReadCounter(scan, firstLength, request, messages);
            } else {
                if (letter != '\0')
                    request.genSpec = std::string(1, letter);
                scan.next();
            }
        } else if (scan.length() == 0) {
            request.genSpec = "X";
        } else {
            // Without a comma, the token must be the next field's name, which the "=" behind it
            // proves. Only the copy moves on: in K='A' REV='B' the scan stays on REV, where the
            // next round starts.
            QEL_TOKEN ahead(scan);
            ahead.next();
            if (Token(ahead) != "=") {
                messages.push_back(base::FormatTextF(
                    "KeyGen - Field %d, Folder %s, invalid syntax (GenType missing) creating new "
                    "Key on \"%s\".\n",
                    i + 1, folderName.c_str(), argument.c_str()));
                return false;
            }
            request.genSpec = "X";
        }
    }
    return true;
}
