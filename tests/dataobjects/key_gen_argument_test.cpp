// The argument scan of new-key requests: counter descriptions clamped to the field, the warnings
// that do not end a request and the refusals, never reading past the text.
#include "dataobjects/key_gen_argument.h"

#include "interfaces/wyd_field_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The folder's fields: IDENT (10), SHORT (5), REV (2), NOTE (a long text), WIDE (9000).
std::optional<KeyGenFieldInfo> Field(const std::string& name) {
    if (name == "IDENT")
        return KeyGenFieldInfo{10, vtlVarChar};
    if (name == "SHORT")
        return KeyGenFieldInfo{5, vtlVarChar};
    if (name == "REV")
        return KeyGenFieldInfo{2, vtlVarChar};
    // The largest 32-bit signed number as length, together with the long text type.
    if (name == "NOTE")
        return KeyGenFieldInfo{2147483647, vtlLongVarChar};
    // An ordinary varchar by type, so a refused counter on it shows that the length counts as
    // well.
    if (name == "WIDE")
        return KeyGenFieldInfo{9000, vtlVarChar};
    // No value tells the scan that the field is unknown, which ends the request with a refusal.
    return std::nullopt;
}

// Messages may be present although ok is true, since warnings do not end a request.
struct Scan {
    bool ok;
    KeyGenRequest request;
    std::vector<std::string> messages;
};

// Runs the scan with the lookup above. The folder name DOCS appears in the messages, but the
// fields come from Field alone.
Scan ScanOf(const std::string& argument) {
    Scan scan;
    scan.ok = ScanKeyGenArgument(argument, "DOCS", Field, scan.request, scan.messages);
    return scan;
}

TEST(KeyGenArgumentTest, CounterDescriptionsAreClampedToTheField) {
    // The resulting spec reads start text, offset, length and step. In D:12:0:0 on a field of 10,
    // offset 12 becomes 0, length 0 becomes 10 and step 0 becomes 1, and "12" is filled with zeros
    // to ten places. In D0:4:2 with "DOC", offset 4 drops to 3 and the length grows to 3, so the
    // counter still ends at place 6.
    struct Case {
        const char* argument;
        const char* spec;
        // Within the counter's range, what precedes the first digit becomes blanks and what
        // follows is filled with zeros: "AB 1 X" over ten places gives three blanks, the 1 and six
        // zeros.
        const char* startValues;
        const char* message; // the one warning, or ""
    } kCases[] = {
        {"IDENT='DOC-0000',D0:4:4", "0:4:4:1", "DOC-0000", ""},
        {"IDENT='DOC-0000',d0:4:4:5", "0:4:4:5", "DOC-0000", ""},
        // Offset beyond the field, no length and a step of 0 take the Part's defaults.
        {"IDENT='12',D:12:0:0", ":0:10:1", "1200000000", ""},
        // Numbers too large for 32 bits are held there, then clamped to the field.
        {"IDENT='12',D:99999999999:99999999999:99999999999", ":0:10:2147483647", "1200000000", ""},
        {"IDENT='12',D:4:99999999999999999999999", ":2:8:1", "12",
         "KeyGen error Startvalue \"12\" to short. offset adjusted to 2"},
        {"IDENT='DOC',D0:4:2", "0:3:3:1", "DOC000",
         "KeyGen error Startvalue \"DOC\" to short. offset adjusted to 3"},
        {"IDENT='DOC-1',D:4:4", ":4:4:1", "DOC-1000",
         "KeyGen error Startvalue \"DOC-1\" to short. empty Postfix expected "},
        // A description that stops early leaves the scan on what follows: a further pair.
        {"IDENT='DOC-0000',D:4 REV='A'", ":4:6:1", "DOC-000000,A", ""},
        {"IDENT='AB 1 X',D", ":0:10:1", "   1000000", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        const Scan scan = ScanOf(c.argument);
        ASSERT_TRUE(scan.ok);
        // Both D and d ask for a counter.
        EXPECT_TRUE(scan.request.counter);
        EXPECT_EQ(scan.request.genSpec, c.spec);
        EXPECT_EQ(scan.request.startValues, c.startValues);
        EXPECT_EQ(scan.messages,
                  *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST(KeyGenArgumentTest, QuotesLettersAndFurtherPairs) {
    // A quote of the other kind inside a value turns into a blank, so "A'B" reads A B. An unclosed
    // quote also leaves a blank, adds a warning and lets the request go on.
    struct Case {
        const char* argument;
        const char* names;
        const char* lengths;
        const char* values;
        // The start values without the first one, each led by its comma, so they can follow a new
        // first value directly.
        const char* further;
        // Without a type the spec is X, and of a longer word such as Xtra its first letter is
        // kept. A comma followed by a blank gives an empty spec instead.
        const char* spec;
        const char* message;
    } kCases[] = {
        {"IDENT=\"A'B\" REV=\"1\"", "IDENT,REV", "10,2", "A B,1", ",1", "X", ""},
        {"IDENT=plain,q", "IDENT", "10", "plain", "", "q", ""},
        {"IDENT=12,Xtra REV='B' SHORT=S", "IDENT,REV,SHORT", "10,2,5", "12,B,S", ",B,S", "X", ""},
        {"IDENT='' SHORT=1", "IDENT,SHORT", "10,5", ",1", ",1", "X", ""},
        {"IDENT=", "IDENT", "10", "", "", "X", ""},
        {"IDENT='A", "IDENT", "10", " A", "", "X",
         "KeyGen - Startvalue 1 Folder DOCS: Quotes not balanced \"IDENT='A\""},
        {"IDENT='", "IDENT", "10", " ", "", "X",
         "KeyGen - Startvalue 1 Folder DOCS: Quotes not balanced or empty value \"IDENT='\""},
        {"IDENT='A', /* no type */", "IDENT", "10", "A", "", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        const Scan scan = ScanOf(c.argument);
        ASSERT_TRUE(scan.ok);
        // Only types other than D occur in this table, the empty one included.
        EXPECT_FALSE(scan.request.counter);
        EXPECT_EQ(scan.request.fieldNames, c.names);
        EXPECT_EQ(scan.request.fieldLengths, c.lengths);
        EXPECT_EQ(scan.request.startValues, c.values);
        EXPECT_EQ(scan.request.furtherValues, c.further);
        EXPECT_EQ(scan.request.genSpec, c.spec);
        EXPECT_EQ(scan.messages,
                  *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST(KeyGenArgumentTest, RefusalsNameTheirCause) {
    // Fields are numbered from 1 in the messages. A comma has to follow its value directly: after
    // a blank, as in REV='A' , the comma itself is read as the next field name and not found.
    struct Case {
        const char* argument;
        const char* message;
    } kCases[] = {
        {"NOSUCH='A'", "KeyGen - Field NOSUCH not found in Folder DOCS. Can\xB4t create new Key on "
                       "\"NOSUCH='A'\"."},
        {"IDENT 'A'", "KeyGen - Field 1, Folder DOCS, invalid syntax (near '=') creating new Key "
                      "on \"IDENT 'A'\"."},
        {"IDENT='A' REV='B' SHORT", "KeyGen - Field 3, Folder DOCS, invalid syntax (near '=') "
                                    "creating new Key on \"IDENT='A' REV='B' SHORT\"."},
        {"IDENT='A', SHORT=1", "KeyGen - Field = not found in Folder DOCS. Can\xB4t create new "
                               "Key on \"IDENT='A', SHORT=1\"."},
        {"IDENT='A' 'B'", "KeyGen - Field 1, Folder DOCS, invalid syntax (GenType missing) "
                          "creating new Key on \"IDENT='A' 'B'\".\n"},
        {"IDENT='X1' REV='A' , SHORT='B'",
         "KeyGen - Field , not found in Folder DOCS. Can\xB4t create new Key on \"IDENT='X1' "
         "REV='A' , SHORT='B'\"."},
        {"NOTE='A',D", "KeyGen - Field NOTE, Folder DOCS: no counter on a long text field; no "
                       "Key created on \"NOTE='A',D\"."},
        {"WIDE='A',D0:1:4", "KeyGen - Field WIDE, Folder DOCS: no counter on a long text field; "
                            "no Key created on \"WIDE='A',D0:1:4\"."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        const Scan scan = ScanOf(c.argument);
        EXPECT_FALSE(scan.ok);
        // Exactly one message is expected, so a refusal must not be joined by warnings.
        EXPECT_EQ(scan.messages, std::vector<std::string>{c.message});
    }
    // An empty argument is a request without fields.
    const Scan empty = ScanOf("");
    EXPECT_TRUE(empty.ok);
    // Joining the three texts checks them together. The spec stays empty here, because the default
    // X comes with a field.
    EXPECT_EQ(empty.request.fieldNames + empty.request.startValues + empty.request.genSpec, "");
    // A long text field may still get a key that is not a counter.
    EXPECT_TRUE(ScanOf("NOTE='A',X").ok);
}

} // namespace
