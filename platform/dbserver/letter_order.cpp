#include "platform/dbserver/letter_order.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/server_error.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace platform::dbserver {

namespace {

// A collator of the default collation's order: the root order, case left out (tertiary
// differences), accents kept (secondary ones).
UCollator* OpenCollator() {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    if (U_SUCCESS(status))
        ucol_setStrength(collator, UCOL_SECONDARY);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        throw ServerError(ErrorKind::Other, std::string("The text collation cannot be opened: ") +
                                                u_errorName(status));
    }
    return collator;
}

int Collate(const UCollator* collator, std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const auto length = [](std::string_view s) {
        return static_cast<int32_t>(std::min<size_t>(s.size(), INT32_MAX));
    };
    const UCollationResult result =
        ucol_strcollUTF8(collator, a.data(), length(a), b.data(), length(b), &status);
    // Only a lack of memory fails; CompareNoCase1252 orders the pair then.
    if (U_FAILURE(status))
        return 0;
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

// What every connection's order shares: the rank of each ASCII character in the collator's order
// (equal characters, such as a and A, share theirs; 0 for one the collator ignores, such as most
// control characters), and the collator's version.
struct SharedOrder {
    std::array<std::uint8_t, 128> rank{};
    int version = 0;
};

SharedOrder MakeSharedOrder() {
    UCollator* collator = OpenCollator();
    SharedOrder shared;
    std::array<char, 128> characters{};
    for (size_t c = 0; c < characters.size(); ++c)
        characters[c] = static_cast<char>(c);
    const auto text = [](const char& c) { return std::string_view(&c, 1); };
    std::stable_sort(characters.begin(), characters.end(), [&](const char& x, const char& y) {
        return Collate(collator, text(x), text(y)) < 0;
    });
    std::uint8_t rank = 0;
    const char* previous = nullptr;
    for (const char& c : characters) {
        if (Collate(collator, text(c), std::string_view()) == 0)
            continue; // ignored: rank 0
        if (!previous || Collate(collator, text(*previous), text(c)) != 0)
            ++rank;
        shared.rank[static_cast<unsigned char>(c)] = rank;
        previous = &c;
    }
    UVersionInfo version{};
    ucol_getVersion(collator, version);
    ucol_close(collator);
    shared.version = static_cast<int>((version[0] & 0x7Fu) << 24 | version[1] << 16 |
                                      version[2] << 8 | version[3]);
    if (shared.version == 0)
        shared.version = 1;
    return shared;
}

const SharedOrder& Shared() {
    static const SharedOrder shared = MakeSharedOrder();
    return shared;
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Two ASCII texts in the collator's order: the ranks of their characters one by one, the ignored
// characters left out.
int CompareAscii(const std::array<std::uint8_t, 128>& rank, std::string_view a,
                 std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && rank[static_cast<unsigned char>(a[i])] == 0)
            ++i;
        while (j < b.size() && rank[static_cast<unsigned char>(b[j])] == 0)
            ++j;
        if (i == a.size() || j == b.size())
            return (i < a.size()) - (j < b.size());
        const int x = rank[static_cast<unsigned char>(a[i++])];
        const int y = rank[static_cast<unsigned char>(b[j++])];
        if (x != y)
            return x < y ? -1 : 1;
    }
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

LetterOrder::LetterOrder() : m_collator(OpenCollator()) {
    Shared();
}

LetterOrder::~LetterOrder() {
    ucol_close(m_collator);
}

int LetterOrder::Compare(std::string_view a, std::string_view b) const {
    a = WithoutTrailingBlanks(a);
    b = WithoutTrailingBlanks(b);
    if (a == b)
        return 0;
    // An equal ASCII start orders nothing: the order of ASCII texts is that of their characters'
    // ranks one by one.
    const size_t start = CommonAsciiStart(a, b);
    const std::string_view x = a.substr(start), y = b.substr(start);
    const int order =
        IsAscii(x) && IsAscii(y) ? CompareAscii(Shared().rank, x, y) : Collate(m_collator, a, b);
    return order != 0 ? order : CompareNoCase1252(a, b);
}

int LetterOrder::Version() {
    return Shared().version;
}

} // namespace platform::dbserver
