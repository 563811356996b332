/*
 * Decides whether a text matches a LIKE pattern. Pattern and text are folded to characters first,
 * so plain characters match by mere equality of codes. The pattern is compiled once into a list of
 * elements, which a matcher then walks along the text, perhaps several times with different
 * numbers of trailing blanks. The collation's order, when given, serves only ranges with two
 * different ends. Nothing is kept between calls.
 */
#include "platform/dbserver/like_pattern.h"

#include "platform/com/utf8_char.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/letter_order.h"

#include <string>

#include <utility>
#include <vector>

namespace platform::dbserver {

namespace {

// One unit of a compiled pattern. The kind decides which fields count: plain for Plain, negated
// and ranges for Set, none for Any and One.
struct Element {
    enum class Kind { Any, One, Set, Plain } kind = Kind::Plain;
    char32_t plain = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges; // of a set, inclusive
};

// The character as UTF-8.
std::string Utf8Of(char32_t c) {
    std::string out;
    com::AppendUtf8(out, c);
    return out;
}

// Whether c is within [low, high]: by the collation's order where there is one.
bool InRange(char32_t low, char32_t high, char32_t c, const LetterOrder* order) {
    // A single character needs no collation, and a value above 0x10FFFF has no UTF-8 form to hand
    // to the order, so both are compared by code. A range with its ends reversed, such as [c-a],
    // holds nothing either way.
    if (!order || low == high || c > 0x10FFFF || low > 0x10FFFF || high > 0x10FFFF)
        return c >= low && c <= high;
    const std::string text = Utf8Of(c);
    return order->Compare(Utf8Of(low), text) <= 0 && order->Compare(text, Utf8Of(high)) <= 0;
}

bool Matches(const Element& element, char32_t c, const LetterOrder* order) {
    switch (element.kind) {
    case Element::Kind::One:
        return true;
    case Element::Kind::Plain:
        return element.plain == c;
    case Element::Kind::Set:
        for (const auto& [low, high] : element.ranges) {
            if (InRange(low, high, c, order))
                return !element.negated;
        }
        // No range held c: a plain set fails and a negated one matches. So [] matches no character
        // and [^] matches any one.
        return element.negated;
    case Element::Kind::Any:
        break;
    }
    return false;
}

// A set from p (on its "[") to its "]"; false when there is none: the "[" is then plain.
bool ReadSet(const std::u32string& pattern, size_t& p, Element& element) {
    size_t i = p + 1;
    element.kind = Element::Kind::Set;
    if (i < pattern.size() && pattern[i] == U'^') {
        element.negated = true;
        ++i;
    }
    for (; i < pattern.size() && pattern[i] != U']'; ++i) {
        char32_t low = pattern[i];
        char32_t high = low;
        // A hyphen makes a range only between two characters: [a-c] gives the pair (a, c), while
        // [a-] gives a and the hyphen as two single members.
        if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
            high = pattern[i + 2];
            i += 2;
        }
        element.ranges.emplace_back(low, high);
    }
    // p is left untouched here, but the element is already partly filled; Compile resets it.
    if (i >= pattern.size())
        return false;
    p = i + 1;
    return true;
}

std::vector<Element> Compile(const std::u32string& pattern, std::optional<char32_t> escape) {
    std::vector<Element> elements;
    for (size_t p = 0; p < pattern.size();) {
        Element element;
        const char32_t c = pattern[p];
        // An escape character that ends the pattern has nothing to make plain and is read like any
        // other character. Inside a set it has no special meaning, since ReadSet never looks for
        // it.
        if (escape && c == *escape && p + 1 < pattern.size()) {
            element.plain = pattern[p + 1];
            p += 2;
        } else if (c == U'%') {
            element.kind = Element::Kind::Any;
            ++p;
        } else if (c == U'_') {
            element.kind = Element::Kind::One;
            ++p;
        } else if (c != U'[' || !ReadSet(pattern, p, element)) {
            element = Element();
            element.plain = c;
            ++p;
        }
        elements.push_back(std::move(element));
    }
    return elements;
}

// True when the first length characters of the subject match the elements.
bool MatchesElements(const std::vector<Element>& elements, const std::u32string& subject,
                     size_t length, const LetterOrder* order) {
    // Matching with a return to the last % on a mismatch.
    size_t e = 0, t = 0;
    // star is the last % met, or elements.size() for none; mark is where the text after that % is
    // tried.
    size_t star = elements.size(), mark = 0;
    while (t < length) {
        if (e < elements.size() && elements[e].kind == Element::Kind::Any) {
            star = e++;
            mark = t;
        } else if (e < elements.size() && Matches(elements[e], subject[t], order)) {
            ++e;
            ++t;
        } else if (star < elements.size()) {
            // Let the last % take one more character and retry. With %ab on "aab", b fails at
            // index 1, mark becomes 1, and "ab" matches from there.
            e = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so only elements that can match nothing may remain.
    while (e < elements.size() && elements[e].kind == Element::Kind::Any)
        ++e;
    return e == elements.size();
}

} // namespace

bool MatchesLike(std::string_view text, std::string_view pattern,
                 std::optional<std::string_view> escape, const LetterOrder* order) {
    std::optional<char32_t> escape_character;
    if (escape && !escape->empty())
        escape_character = FoldedCharacters(*escape)[0];
    const std::vector<Element> elements = Compile(FoldedCharacters(pattern), escape_character);
    const std::u32string subject = FoldedCharacters(text);
    // The text's trailing blanks need not be matched: the text matches when it does with any
    // number of them left off.
    size_t trimmed = subject.size();
    while (trimmed > 0 && subject[trimmed - 1] == U' ')
        --trimmed;
    // "ab  " against the pattern "ab " fails at length 4 and matches at 3. The test against
    // trimmed comes before the decrement, so length cannot wrap below zero.
    for (size_t length = subject.size();; --length) {
        if (MatchesElements(elements, subject, length, order))
            return true;
        if (length == trimmed)
            return false;
    }
}

} // namespace platform::dbserver
