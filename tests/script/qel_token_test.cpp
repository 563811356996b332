#include "script/qel_token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> tokens_of(QEL_TOKEN& scanner) {
    std::vector<std::string> tokens;
    for (const char* p = scanner.current(); scanner.length() > 0; p = scanner.next())
        tokens.emplace_back(p, scanner.length());
    return tokens;
}

std::vector<std::string> tokens(const char* text, unsigned flags = 0) {
    QEL_TOKEN scanner(text, static_cast<unsigned>(std::strlen(text)), flags);
    return tokens_of(scanner);
}

using Tokens = std::vector<std::string>;

TEST(QelToken, Scanning) {
    struct Case {
        const char* text;
        unsigned flags;
        Tokens want;
    };
    const Case kCases[] = {
        {"a>=b", 0, {"a", ">=", "b"}},
        {"a=>b", 0, {"a", "=", ">", "b"}},
        {"a||b&&c!=d==e<=f++g--",
         0,
         {"a", "||", "b", "&&", "c", "!=", "d", "==", "e", "<=", "f", "++", "g", "--"}},
        {"!a;(b,c)%d*e/f",
         0,
         {"!", "a", ";", "(", "b", ",", "c", ")", "%", "d", "*", "e", "/", "f"}},
        {"1.2.3", 0, {"1.2", ".", "3"}},
        {"2nd 2.5x 12_a", 0, {"2nd", "2.5", "x", "12_a"}},
        {"x-y - z", 2, {"x-y", "-", "z"}},
        {"x-y - z", 0, {"x", "-", "y", "-", "z"}},
        {"QEL-DOC-ENG", 2, {"QEL-DOC-ENG"}},
        {"'a b'", 1, {"'a b'"}},
        {"'a b'", 0, {"'", "a", "b", "'"}},
        {"\"a\\\"b\" c", 0, {"\"a\\\"b\"", "c"}},
        {"\"open string", 0, {"\"open string"}},
        {"a.b[c]{d}", 0, {"a", ".", "b", "[", "c", "]", "{", "d", "}"}},
        {"a /* ( */ b // ) x\n c", 0, {"a", "b", "c"}},
        {"/* first */ // line\n\t\r\f\v x", 0, {"x"}},
        {"a /* open", 0, {"a"}},
        {"a -- b", 0, {"a", "--", "b"}},
        {"   ", 0, {}},
        {"", 0, {}},
        {"\xe4x y", 0, {"\xe4", "x", "y"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tokens(c.text, c.flags), c.want);
    }
}

TEST(QelToken, ViewAndSingleQuoteScanners) {
    const char* view = "-- head ( \nSELECT a -- x ( \n, b /* ) */ FROM t // y";
    QEL_VIEW_TOKEN viewScanner(view, static_cast<unsigned>(std::strlen(view)));
    EXPECT_EQ(tokens_of(viewScanner),
              (Tokens{"SELECT", "a", ",", "b", "FROM", "t", "/", "/", "y"}));
    const char* quoted = "name = 'it is' , x";
    QEL_SQ_TOKEN sq(quoted, static_cast<unsigned>(std::strlen(quoted)));
    EXPECT_EQ(tokens_of(sq), (Tokens{"name", "=", "'it is'", ",", "x"}));
}

TEST(QelToken, EndLengthAndLines) {
    const char* text3 = "abc def";
    QEL_TOKEN scanner(text3, 3, 0);
    EXPECT_EQ(tokens_of(scanner), Tokens{"abc"});
    EXPECT_EQ(scanner.next(), text3 + 3);
    EXPECT_STREQ(scanner.current(), "");
    EXPECT_EQ(scanner.length(), 0u);

    QEL_TOKEN empty(0);
    EXPECT_STREQ(empty.current(), "");
    EXPECT_EQ(empty.set(nullptr, 5, 0), nullptr);
    EXPECT_STREQ(empty.current(), "");

    const char* text = "a\nb /*\n*/ c // x\n\n d";
    QEL_TOKEN lines(text, static_cast<unsigned>(std::strlen(text)), 0);
    std::vector<int> seen;
    for (; lines.length() > 0; lines.next())
        seen.push_back(lines.line());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 4}));
}

TEST(QelToken, MatchBrackets) {
    struct Case {
        const char* text;
        const char* group; // null: not closed
    };
    const Case kCases[] = {
        {"(x, \")\" , (y)) z", "(x, \")\" , (y))"},
        {"(a (b) /* ) */ c) d", "(a (b) /* ) */ c)"},
        {"(a", nullptr},
        {"((a)", nullptr},
        {"()", "()"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        QEL_TOKEN scanner(c.text, static_cast<unsigned>(std::strlen(c.text)), 0);
        const char* start = scanner.matchBrackets('(', ')');
        if (c.group == nullptr) {
            EXPECT_EQ(start, nullptr);
            EXPECT_EQ(scanner.length(), 1u);
        } else {
            EXPECT_EQ(start, c.text);
            EXPECT_EQ(std::string(start, scanner.length()), c.group);
        }
    }
    QEL_TOKEN word("x (y)", 5, 0);
    EXPECT_EQ(word.matchBrackets('(', ')'), nullptr);
    EXPECT_EQ(word.length(), 1u);

    // The view scanner's own comments hide brackets too.
    const char* view = "(a -- )\n) b";
    QEL_VIEW_TOKEN viewScanner(view, static_cast<unsigned>(std::strlen(view)));
    ASSERT_NE(viewScanner.matchBrackets('(', ')'), nullptr);
    EXPECT_EQ(viewScanner.length(), 9u);
    EXPECT_EQ(std::string(viewScanner.next()), "b");
}

TEST(QelToken, CopiesAndExtend) {
    const char* text = "a + c d";
    QEL_TOKEN start(text, 7, 0);
    QEL_TOKEN ahead(start);
    ahead.next();
    ahead.next();
    EXPECT_EQ(std::string(ahead.current(), ahead.length()), "c");
    EXPECT_EQ(std::string(start.current(), start.length()), "a");
    EXPECT_EQ(start.extendTo(ahead), text);
    EXPECT_EQ(std::string(start.current(), start.length()), "a + c");
    EXPECT_EQ(ahead.extendTo(start), nullptr);

    const std::string elsewhere = text;
    QEL_TOKEN other(elsewhere.c_str(), 7, 0);
    EXPECT_EQ(other.extendTo(ahead), nullptr);

    QEL_TOKEN copy(0);
    copy.assign(ahead);
    EXPECT_EQ(std::string(copy.next()), "d");
    EXPECT_EQ(std::string(ahead.current(), ahead.length()), "c");
}

} // namespace
