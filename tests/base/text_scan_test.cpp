#include "base/text_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The 16-bit twins run over the same cases: each byte becomes one unit.
std::u16string widen(const std::string& text) {
    std::u16string wide;
    for (unsigned char c : text) {
        wide += static_cast<char16_t>(c);
    }
    return wide;
}

// Offset of a result inside its text; -1 for null.
template <typename C> long offset(const C* base, const C* got) {
    return got == nullptr ? -1 : static_cast<long>(got - base);
}

TEST(TextScan, EmptyTests) {
    struct Case {
        const char* text;
        int want;
    };
    const Case kCases[] = {
        {nullptr, 1}, {"", 1}, {" \t ", 1}, {"\x01\x1f\r\n ", 1}, {"\xA0", 0}, {" x ", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text=" << (c.text ? c.text : "(null)"));
        EXPECT_EQ(empty(c.text), c.want);
        if (c.text != nullptr) {
            EXPECT_EQ(empty_str(c.text), c.want);
            EXPECT_EQ(wempty(widen(c.text).c_str()), c.want);
            EXPECT_EQ(wempty_str(widen(c.text)), c.want);
        }
    }
    EXPECT_EQ(wempty(nullptr), 1);
    EXPECT_EQ(wempty(u"\u3000"), 0); // units above 127 are never blank-like
}

TEST(TextScan, SkipspaceStopsAtFirstNonWhiteSpace) {
    struct Case {
        const char* text;
        long want;
    };
    const Case kCases[] = {
        {"", 0},      {"   ", 3}, {" \t\r\n\v\fx", 6},
        {"\x01x", 0}, // control characters other than white space are kept
        {"\xA0x", 0}, {"x  ", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text=" << c.text);
        EXPECT_EQ(offset(c.text, skipspace(c.text)), c.want);
        const std::u16string wide = widen(c.text);
        EXPECT_EQ(offset(wide.c_str(), wskipspace(wide.c_str())), c.want);
    }
    EXPECT_EQ(skipspace(nullptr), nullptr);
    EXPECT_EQ(wskipspace(nullptr), nullptr);
    const char16_t* ideographic = u"\u3000x";
    EXPECT_EQ(wskipspace(ideographic), ideographic);
}

TEST(TextScan, FindClosing) {
    struct Case {
        const char* text;
        char open;
        char close;
        long want;
    };
    // Deep nesting, once closed to the outermost group and once one close short of it.
    const std::string deepClosed = std::string(100, '(') + "x" + std::string(100, ')') + "y";
    const std::string deepOpen = std::string(100, '(') + "x" + std::string(99, ')');
    const Case kCases[] = {
        {"(a(b)c)d", '(', ')', 6},
        {"(a", '(', ')', -1},
        {"(a\")\"b)", '(', ')', 3}, // brackets inside quotes count like any others
        {")x", '(', ')', 0},        // a text starting with close gives itself
        {"x(a)", '(', ')', -1},
        {"[a[b]]", '[', ']', 5},
        {"()", '(', ')', 1},
        {"", '(', ')', -1},
        {"  ", '(', ')', -1},
        // The outer group never closes: a closed inner group at the end does not answer.
        {"(a(b)", '(', ')', -1},
        {"(a(b(c)", '(', ')', -1},
        {"(a)(b", '(', ')', 2},
        {"[a[b]", '[', ']', -1},
        {deepClosed.c_str(), '(', ')', 200},
        {deepOpen.c_str(), '(', ')', -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text=" << c.text);
        EXPECT_EQ(offset(c.text, find_closing(c.text, c.open, c.close)), c.want);
        const std::u16string wide = widen(c.text);
        EXPECT_EQ(offset(wide.c_str(), wfind_closing(wide.c_str(), c.open, c.close)), c.want);
    }
    EXPECT_EQ(find_closing(nullptr, '(', ')'), nullptr);
    EXPECT_EQ(wfind_closing(nullptr, u'(', u')'), nullptr);
}

TEST(TextScan, SkipQuotedParenAndArg) {
    enum Kind { Quoted, Paren, Arg };
    struct Case {
        Kind kind;
        const char* text;
        long want;
    };
    const Case kCases[] = {
        {Quoted, "'abc'd", 5},
        {Quoted, "\"ab'c\"x", 6}, // only the same quote closes
        {Quoted, "'abc", 4},      // not closed: the terminating NUL
        {Paren, "(a(b))x", 6},
        {Paren, "(ab", 1}, // no balancing ")": one character on
        {Paren, "(a(b)", 1},
        {Arg, "abc def", 3},
        {Arg, "a\"b c\"d x", 7}, // quotes protect white space anywhere in the argument
        {Arg, "f(x, y) z", 7},
        {Arg, "'a b", 4},
        {Arg, "(a b", 2},   // an unbalanced "(" protects nothing
        {Arg, "(a (b)", 2}, // not even when an inner group closes at the end
        {Arg, "a\tb", 1},
        {Arg, "a\xA0z", 3}, // 0xA0 is not white space
        {Arg, "", 0},
        {Arg, " a", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "kind=" << c.kind << " text=" << c.text);
        const std::u16string wide = widen(c.text);
        const char16_t* w = wide.c_str();
        switch (c.kind) {
        case Quoted:
            EXPECT_EQ(offset(c.text, skip_quoted(c.text)), c.want);
            EXPECT_EQ(offset(w, wskip_quoted(w)), c.want);
            break;
        case Paren:
            EXPECT_EQ(offset(c.text, skip_paren(c.text)), c.want);
            EXPECT_EQ(offset(w, wskip_paren(w)), c.want);
            break;
        case Arg:
            EXPECT_EQ(offset(c.text, skip_arg(c.text)), c.want);
            EXPECT_EQ(offset(w, wskip_arg(w)), c.want);
            break;
        }
    }
    EXPECT_EQ(skip_arg(nullptr), nullptr);
    EXPECT_EQ(skip_quoted(nullptr), nullptr);
    EXPECT_EQ(skip_paren(nullptr), nullptr);
}

TEST(TextScan, Unquote) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"'abc'", "abc"},
        {"\"a b\"", "a b"},
        {"\"\"", ""},
        {"\"a\" \"c\"", "\"a\" \"c\""}, // the first quoted piece does not span the text
        {"'ab'c'", "'ab'c'"},
        {"'", "'"},
        {"'abc\"", "'abc\""},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text=" << c.text);
        std::string buf = c.text;
        EXPECT_STREQ(unquote(buf.data()), c.want);
    }
    EXPECT_EQ(unquote(nullptr), nullptr);
}

// Calls the splitter until it gives null; records each piece and whether the cursor was null.
struct Piece {
    std::string text;
    bool cursor_null;
    bool operator==(const Piece&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Piece& p) {
        return out << "[" << p.text << "]" << (p.cursor_null ? " end" : "");
    }
};

template <typename Next> std::vector<Piece> split(std::string& buf, Next next) {
    std::vector<Piece> pieces;
    char* cursor = buf.data();
    for (int guard = 0; guard < 20; ++guard) {
        char* piece = next(&cursor);
        if (piece == nullptr) {
            break;
        }
        pieces.push_back({piece, cursor == nullptr});
    }
    return pieces;
}

TEST(TextScan, GetnextargSplitsArguments) {
    struct Case {
        const char* text;
        bool keep_quotes;
        std::vector<Piece> want;
    };
    const Case kCases[] = {
        {"  one 'two three' (x y) \"four\"",
         false,
         {{"one", false}, {"two three", false}, {"(x y)", false}, {"four", true}}},
        {"  one 'two three' (x y) \"four\"",
         true,
         {{"one", false}, {"'two three'", false}, {"(x y)", false}, {"\"four\"", true}}},
        {"", false, {{"", true}}}, // an empty text gives one empty argument
        {"   ", false, {{"", true}}},
        {"a  ", false, {{"a", true}}},
        {"a\"b c\"d e", false, {{"a\"b c\"d", false}, {"e", true}}},
        {"'x", false, {{"'x", true}}}, // an unclosed quote runs to the end and stays
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text=" << c.text << " keep_quotes=" << c.keep_quotes);
        std::string buf = c.text;
        const auto got = c.keep_quotes ? split(buf, getnextVarg) : split(buf, getnextarg);
        EXPECT_EQ(got, c.want);
    }
}

TEST(TextScan, GetnextargCursorPointsAtNextArgument) {
    std::string buf = "   first second";
    char* cursor = buf.data();
    EXPECT_STREQ(getnextarg(&cursor), "first");
    EXPECT_EQ(cursor, buf.data() + 9);
    EXPECT_STREQ(getnextarg(&cursor), "second");
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(getnextarg(&cursor), nullptr);
    EXPECT_EQ(getnextarg(nullptr), nullptr);
    EXPECT_EQ(getnextVarg(nullptr), nullptr);
}

TEST(TextScan, Getnexttoken) {
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<Piece> want;
    };
    const Case kCases[] = {
        {";;a;b,,c", ";,", {{"a", false}, {"b", false}, {"c", true}}},
        {"'a;b';c", ";", {{"a;b", false}, {"c", true}}}, // quotes protect delimiters
        {"(a;b)", ";", {{"(a", false}, {"b)", true}}},   // brackets do not
        {"a b;c", ";", {{"a b", false}, {"c", true}}},
        {"a;", ";", {{"a", false}}}, // the cursor is left on the empty rest
        {";;;", ";", {}},
        {"", ";", {}},
        {"abc", "", {{"abc", true}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text=" << c.text << " delimiters=" << c.delimiters);
        std::string buf = c.text;
        const auto got = split(buf, [&](char** cur) { return getnexttoken(cur, c.delimiters); });
        EXPECT_EQ(got, c.want);
    }
}

TEST(TextScan, GetnexttokenCursorStates) {
    std::string buf = ";;;";
    char* cursor = buf.data();
    EXPECT_EQ(getnexttoken(&cursor, ";"), nullptr);
    EXPECT_EQ(cursor, nullptr); // only delimiters: the cursor is done

    buf = "a;";
    cursor = buf.data();
    EXPECT_STREQ(getnexttoken(&cursor, ";"), "a");
    ASSERT_EQ(cursor, buf.data() + 2);
    EXPECT_EQ(getnexttoken(&cursor, ";"), nullptr);
    EXPECT_EQ(cursor, buf.data() + 2); // an empty cursor text leaves the cursor as it is

    EXPECT_EQ(getnexttoken(nullptr, ";"), nullptr);
}

TEST(TextScan, StrskipPastAndStrcnt) {
    const char* text = "key=value=x";
    EXPECT_EQ(strskip_past(text, '='), text + 4);
    EXPECT_EQ(strskip_past(text, '#'), text + 11);
    EXPECT_EQ(strskip_past(nullptr, '='), nullptr);

    struct Case {
        const char* ctext;
        const char* text;
        int n;
        int want;
    };
    const Case kCases[] = {
        {".", "a.b.c", -1, 2}, {".", "a.b.c", 2, 1},  {".", "a.b.c", 0, 0}, {".", "a.b.c", 99, 2},
        {".", "", -1, 0},      {".", nullptr, -1, 0}, {"", "a.b", -1, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "(null)") << " n=" << c.n);
        EXPECT_EQ(strcnt_n(c.ctext, c.text, c.n), c.want);
    }
    EXPECT_EQ(strcnt("/", "a/b/c/"), 3);
}

TEST(TextScan, TrimInPlaceAndToAnotherBuffer) {
    struct Case {
        const char* text;
        int flags;
        const char* want;
    };
    const Case kCases[] = {
        {"  x  ", 3, "x"},
        {"  x  ", 1, "x  "},
        {"  x  ", 2, "  x"},
        {"  x  ", 0, "  x  "},
        {"\x01\t x y\r\n", 3, "x y"}, // every code from 1 to 32 is blank-like
        {"\xA0x\xA0", 3, "\xA0x\xA0"},
        {"   ", 3, ""},
        {"", 3, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "text=[" << c.text << "] flags=" << c.flags);
        std::string buf = c.text;
        EXPECT_EQ(trim_copy(buf.data(), buf.data(), c.flags), buf.data());
        EXPECT_STREQ(buf.c_str(), c.want);
        char dst[32] = "garbage-garbage-garbage";
        EXPECT_EQ(trim_copy(dst, c.text, c.flags), dst);
        EXPECT_STREQ(dst, c.want);
    }
    char buf[16] = "  ab  ";
    EXPECT_STREQ(trim(buf, buf), "ab");
    strcpy(buf, "  ab  ");
    EXPECT_STREQ(ltrim(buf, buf), "ab  ");
    strcpy(buf, "  ab  ");
    EXPECT_STREQ(rtrim(buf, buf), "  ab");
    EXPECT_EQ(trim(buf, nullptr), buf);
}

TEST(TextScan, FillSpaces) {
    char buf[8] = "xxxxxxx";
    EXPECT_STREQ(fill_spaces(buf, 3), "   ");
    EXPECT_STREQ(fill_spaces(buf, 0), "");
    EXPECT_STREQ(fill_spaces(buf, -2), "");
}

} // namespace
