/*
 * Turns the rights bits of the current record or its type into letters, or names the owner of a
 * locked record. Substitute finds the keyword in a fixed table, takes the bits or the owner from
 * the working data and applies the format letters behind a colon. The lock is bit 7 of the rights
 * value in all three cases.
 */
#include "script/subst_rights.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <string>
#include <string_view>

namespace {

// The position of a letter is the number of its bit, so the order must not change.
constexpr char kLetters[] = "RWDCOGAL";
constexpr int kLockedBit = 7;
// The longest owner handed out.
constexpr std::size_t kMaxOwner = 255;

enum class Kind { Dynamic, Static, LockUser };

struct Keyword {
    std::string_view word;
    Kind kind;
};

constexpr Keyword kKeywords[] = {
    {"dynamicRights", Kind::Dynamic},
    {"staticRights", Kind::Static},
    {"LockUser", Kind::LockUser},
};

// The letters of the bits below the count that are set, and L for a locked record.
std::string letters(int rights, int count) {
    // Rights 0x85 with count 4 have bits 0, 2 and 7 set and give "RDL". The count must stay below
    // 8, or the lock letter would be added twice.
    std::string text;
    for (int bit = 0; bit < count; ++bit)
        if ((rights & (1 << bit)) != 0)
            text += kLetters[bit];
    if ((rights & (1 << kLockedBit)) != 0)
        text += kLetters[kLockedBit];
    return text;
}

std::string owner(VTL_DB_WD& wd) {
    char* value = wd.getFieldValueAt(wd.getFieldNo("OWNER"));
    std::string text = value != nullptr ? std::string(value).substr(0, kMaxOwner) : "";
    // The field value is a heap text that is freed here, after the copy was made.
    str_free(&value);
    trim(text.data(), text.c_str());
    // trim works inside the buffer and leaves the string's size as it was, so the size is set to
    // the new end.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

} // namespace

SubstResult SubstRights::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (text == nullptr || wd == nullptr)
        return SubstResult::declined();
    const char* open = skipspace(text);
    const char* close = *open == '(' ? find_closing(open, '(', ')') : nullptr;
    if (close == nullptr)
        return SubstResult::declined();
    const char* start = skipspace(open + 1);
    const Keyword* keyword = nullptr;
    for (const Keyword& candidate : kKeywords)
        if (keyword == nullptr && subst_starts_nocase(start, candidate.word))
            keyword = &candidate;
    if (keyword == nullptr)
        return SubstResult::declined();
    const char* after = skipspace(start + keyword->word.size());
    // Turns away longer words that merely begin with a keyword, such as "(LockUserX)".
    if (*after != ':' && *after != ')')
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);

    std::string result;
    switch (keyword->kind) {
    case Kind::Dynamic:
        result = letters(wd->getElementRights(), 4);
        break;
    case Kind::Static:
        result = letters(wd->getTypeRights(), 7);
        break;
    case Kind::LockUser:
        if ((wd->getElementRights() & (1 << kLockedBit)) != 0)
            result = owner(*wd);
        break;
    }
    // An empty owner is left unformatted, so an unlocked record inserts nothing whatever the
    // letters are.
    if (*after == ':' && !(keyword->kind == Kind::LockUser && result.empty()))
        subst_format(result, std::string(after + 1, close));
    return SubstResult::replaced(std::move(result));
}
