#pragma once
// The order of MS SQL Server's default collation for texts: letters without case, accents told
// apart, and letters beyond ASCII beside their base letters (Ä after A and before B, ü beside u),
// after the Unicode collation algorithm (ICU's root collation at secondary strength). Equality
// stays that of CompareNoCase1252 (cp1252_case.h): texts it finds equal compare equal, and texts
// the collator alone finds equal are ordered as CompareNoCase1252 orders them, so the order is a
// total one whose equal texts are exactly the case-blind equal ones. Trailing blanks are ignored.
// Pure-ASCII pairs, the most texts, are compared by a table of the collator's own order of the
// ASCII characters, without a call into ICU.
// One object per connection: its collator is used by one thread at a time.

#include <string_view>

struct UCollator;

namespace platform::dbserver {

class LetterOrder {
public:
    // Throws ServerError when ICU's collator cannot be opened.
    LetterOrder();
    ~LetterOrder();
    LetterOrder(const LetterOrder&) = delete;
    LetterOrder& operator=(const LetterOrder&) = delete;

    // Negative, zero or positive.
    int Compare(std::string_view a, std::string_view b) const;

    // The collator's version as one positive number: indexes built under another version (or
    // under another order) must be rebuilt before they are searched in this one.
    static int Version();

private:
    UCollator* m_collator;
};

} // namespace platform::dbserver
