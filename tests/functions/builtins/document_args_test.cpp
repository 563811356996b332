// The argument readers of the document functions and the part-structure print, without a
// session: "___EditDocument" and "___xEditDocument" with their document piece and chosen file,
// the document path check, the words of "___CheckExtensionFlags", the server notification's
// statement and file time, and the words and levels of "___PrintStl".
#include "functions/builtins/check_extension_args.h"
#include "functions/builtins/check_extension_flags_func.h"
#include "functions/builtins/edit_document_args.h"
#include "functions/builtins/print_stl_args.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

// Gives a null argument a printable form, because a std::string cannot be built from a null
// pointer and null is a case of its own in several tables below.
std::string Shown(const char* text) {
    return text != nullptr ? text : "(null)";
}

// The text is read from the left in three steps: a number word, an optional "-chk=" word, and
// whatever remains as the command. A step that finds nothing leaves its default and passes the
// text on, so "x 1" has the number 0 and the whole of "x 1" as its command.
TEST(DocumentArgs, EditDocumentNumberConditionAndCommand) {
    struct Case {
        const char* argument;
        int number;
        // std::nullopt means that no "-chk=" was given, while an empty string means that it was
        // given without a condition. The document functions treat the two differently, so the
        // reader has to keep them apart.
        std::optional<std::string> condition;
        const char* command;
    };
    // The number takes the leading digits and drops the rest of its word: "12abc rest" gives 12
    // and "rest", and "1;2" gives 1 and no command. A balanced bracket or a quoted text keeps its
    // blanks inside the condition, quotes included, while the unclosed "(a b" ends at the blank
    // and leaves "b" as the command. "-chkx=a" is not the option and stays in the command. A
    // number too large for int stops at INT_MAX.
    const Case kCases[] = {
        {nullptr, 0, std::nullopt, ""},
        {"", 0, std::nullopt, ""},
        {"   ", 0, std::nullopt, ""},
        {"2", 2, std::nullopt, ""},
        {"  3 -chk=x>1 wr(a) b", 3, "x>1", "wr(a) b"},
        {"-CHK=(a == 1) ___Return_1", 0, "(a == 1)", "___Return_1"},
        {"1 -chk= cmd", 1, "", "cmd"},
        {"1 -chk=\"a b\" cmd", 1, "\"a b\"", "cmd"},
        {"1 -chk=(a b", 1, "(a", "b"},
        {"1 -chkx=a cmd", 1, std::nullopt, "-chkx=a cmd"},
        {"12abc rest", 12, std::nullopt, "rest"},
        {"x 1", 0, std::nullopt, "x 1"},
        {"99999999999999999999 c", INT_MAX, std::nullopt, "c"},
        {"1;2", 1, std::nullopt, ""},
    };
    for (const Case& c : kCases) {
        const builtins::EditDocumentArgs args = builtins::ParseEditDocumentArgs(c.argument);
        EXPECT_EQ(args.number, c.number) << Shown(c.argument);
        EXPECT_EQ(args.condition, c.condition) << Shown(c.argument);
        EXPECT_EQ(args.command, c.command) << Shown(c.argument);
    }
}

// The argument is cut at its first four ';' into mode, question, start path, document piece and
// command. The command is the remainder, so later ';' stay in it: "1;q;p;0;a; b; c" gives "a; b;
// c".
TEST(DocumentArgs, XEditDocumentModeAndPieces) {
    struct Case {
        const char* argument;
        int mode;
        const char* question;
        const char* startPath;
        const char* piece;
        const char* command;
    };
    // No argument means mode 1, but a mode word without digits, as in "x;q", means 0. Blanks
    // before the question, path and piece are skipped and those after them kept, while the command
    // keeps both: "  q " becomes "q " and "  cmd " stays as it is.
    const Case kCases[] = {
        {nullptr, 1, "", "", "", ""},
        {"", 1, "", "", "", ""},
        {"2", 2, "", "", "", ""},
        {"0;Open it?;/tmp/*.*;1 -chk=a;wr(x) y", 0, "Open it?", "/tmp/*.*", "1 -chk=a", "wr(x) y"},
        {"1;  q ;  p  ;  3  ;  cmd ", 1, "q ", "p  ", "3  ", "  cmd "},
        // An empty piece is an empty text; the next piece follows it.
        {"1;;;2;cmd", 1, "", "", "2", "cmd"},
        {"1;q;;;cmd", 1, "q", "", "", "cmd"},
        {"1;q", 1, "q", "", "", ""},
        {"1;q;p;0", 1, "q", "p", "0", ""},
        {"1;q;p;0;a; b; c", 1, "q", "p", "0", "a; b; c"},
        {"x;q", 0, "q", "", "", ""},
        {"3", 3, "", "", "", ""},
        {"-1;q", -1, "q", "", "", ""},
        {"99999999999;q", INT_MAX, "q", "", "", ""},
    };
    for (const Case& c : kCases) {
        const builtins::XEditDocumentArgs args = builtins::ParseXEditDocumentArgs(c.argument);
        EXPECT_EQ(args.mode, c.mode) << Shown(c.argument);
        EXPECT_EQ(args.question, c.question) << Shown(c.argument);
        EXPECT_EQ(args.startPath, c.startPath) << Shown(c.argument);
        EXPECT_EQ(args.documentPiece, c.piece) << Shown(c.argument);
        EXPECT_EQ(args.command, c.command) << Shown(c.argument);
    }
    // The reader hands over modes such as -1, 3 and INT_MAX unchanged, so the range 0 to 2 is a
    // separate check that a caller has to make.
    for (const int mode : {-1, 0, 1, 2, 3, INT_MAX})
        EXPECT_EQ(builtins::IsXEditMode(mode), mode >= 0 && mode <= 2) << mode;
}

// This reads the document piece of "___xEditDocument", whose rules differ from those of
// "___EditDocument": the number must lie in 0 to 5, and the condition may stand without "-chk=".
TEST(DocumentArgs, DocumentPieceNumberAndCondition) {
    struct Case {
        const char* piece;
        int number;
        std::optional<std::string> condition;
    };
    // A number outside the range becomes 0, not the nearest bound: "6", "-1" and "99999999999" all
    // give 0. Only one word or bracket is taken as the condition, so "more" after "a>1" is
    // dropped. "-chk=" with nothing behind it is again an empty condition, not an absent one.
    const Case kCases[] = {
        {"", 0, std::nullopt},
        {"5", 5, std::nullopt},
        {"6", 0, std::nullopt},
        {"-1 x", 0, "x"},
        {" 2 -chk=a>1 more", 2, "a>1"},
        {"3 (a == 1)", 3, "(a == 1)"},
        {"-CHK=b", 0, "b"},
        {"1 -chk=", 1, ""},
        {"99999999999 c", 0, "c"},
    };
    for (const Case& c : kCases) {
        const builtins::DocumentPiece piece = builtins::ParseDocumentPiece(c.piece);
        EXPECT_EQ(piece.number, c.number) << c.piece;
        EXPECT_EQ(piece.condition, c.condition) << c.piece;
    }
}

TEST(DocumentArgs, ChosenFileWordsAndSafePaths) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    };
    // The directory runs up to and including the last '/', '\' or ':', and the extension starts
    // after the last dot of what follows. The dot in "dir.d/noext" therefore does not count,
    // "plan.v2.txt" splits into "plan.v2" and "txt", and ".hidden" is an empty name with the
    // extension "hidden". Blanks around the path are dropped.
    const Case kCases[] = {
        {"/home/a/draw.dwg", "/home/a/", "draw", "dwg"},
        {"C:\\docs\\plan.v2.txt  ", "C:\\docs\\", "plan.v2", "txt"},
        {"  noext", "", "noext", ""},
        {"dir.d/noext", "dir.d/", "noext", ""},
        {"c:file.txt", "c:", "file", "txt"},
        {"/a/.hidden", "/a/", "", "hidden"},
        {"/a/b/", "/a/b/", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : kCases) {
        const builtins::ChosenFile file = builtins::SplitChosenFile(c.path);
        EXPECT_EQ(file.directory, c.directory) << c.path;
        EXPECT_EQ(file.name, c.name) << c.path;
        EXPECT_EQ(file.extension, c.extension) << c.path;
    }
}

TEST(DocumentArgs, CheckExtensionWordsByTheirFirstCharacters) {
    struct Case {
        const char* argument;
        bool update;
        bool notify;
    };
    // Both switches start as true and a word can only turn one off. A word counts when it begins
    // with "noupdate" or "noacm" in either case, so "NOUPDATEX" works, while "noupd" is too short
    // and "x-noupdate" begins differently. Tabs and line ends separate words just as blanks do.
    const Case kCases[] = {
        {nullptr, true, true},
        {"", true, true},
        {"noupdate", false, true},
        {"NOACM", true, false},
        {"noacm noupdate", false, false},
        {"noupd", true, true},
        {"NOUPDATEX", false, true},
        {"noacmx", true, false},
        {"noac", true, true},
        {"x-noupdate", true, true},
        {"\tnoupdate\nnoacm", false, false},
    };
    for (const Case& c : kCases) {
        const builtins::CheckExtensionArgs args = builtins::ParseCheckExtensionArgs(c.argument);
        EXPECT_EQ(args.update, c.update) << Shown(c.argument);
        EXPECT_EQ(args.notify, c.notify) << Shown(c.argument);
    }
}

TEST(DocumentArgs, NotificationStatementGivesTheNameBack) {
    struct Case {
        int n;
        const char* name;
        const char* statement;
    };
    // The name is escaped twice over. A quote is doubled for the SQL literal, and the characters
    // that start a substitution are written as calls that yield them, so "$(USERID)" becomes
    // "#($)(USERID)". The "#(QELKEY)" in front belongs to the statement itself and must stay
    // unescaped to be substituted.
    const Case kCases[] = {
        {0, "//srv/share/a.txt", "qel_acm_sync #(QELKEY),0,'//srv/share/a.txt'"},
        {3, "//srv/share/o'neil.txt", "qel_acm_sync #(QELKEY),3,'//srv/share/o''neil.txt'"},
        {1, "//s/$(USERID)#(DBNAME)@(X)",
         "qel_acm_sync #(QELKEY),1,'//s/#($)(USERID)#(#)(DBNAME)#(@)(X)'"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(builtins::AcmSyncStatement(c.n, c.name), c.statement) << c.name;
    // The prefix is the whole statement for an empty name, closing quote included, 27 characters
    // long. Filling up the remainder with plain letters, which need no escape, hits the limit
    // exactly; one letter more must give no statement at all, not a shortened one.
    const std::string prefix = "qel_acm_sync #(QELKEY),0,''";
    const std::string fits(builtins::kAcmSyncStatementLimit - prefix.size(), 'a');
    EXPECT_EQ(builtins::AcmSyncStatement(0, fits)->size(), builtins::kAcmSyncStatementLimit);
    EXPECT_EQ(builtins::AcmSyncStatement(0, fits + "a"), std::nullopt);
    // The limit applies to the escaped text: with each "$" written as the four characters "#($)",
    // 400 of them come to 1600.
    EXPECT_EQ(builtins::AcmSyncStatement(0, std::string(400, '$')), std::nullopt)
        << "the escapes count";
}

// 11644473600 is the number of seconds from 1601 to 1970, and only the low 32 bits of the sum are
// kept. Time 0 gives 3054539008, and 1700000000 gives 459571712 because the sum has wrapped. A
// later time can thus have the smaller value, so these values cannot be ordered by comparing them.
TEST(DocumentArgs, ReplicationTimeCountsFrom1601InLow32Bits) {
    EXPECT_EQ(builtins::ReplicationFileTime(0), static_cast<unsigned>(11644473600ULL & 0xFFFFFFFF));
    EXPECT_EQ(builtins::ReplicationFileTime(1700000000),
              static_cast<unsigned>((1700000000ULL + 11644473600ULL) & 0xFFFFFFFF));
}

TEST(PrintStlArgs, ModesLevelsOrderAndRest) {
    struct Case {
        const char* text;
        // The table shows 0 for an argument to go on with, -1 for one that is empty but for blanks
        // and a quote, 2 for a key word without a level, and 3 for one that starts with a number.
        int result;
        int mode;
        const char* level;
        const char* order;
        const char* rest;
    };
    // The key word is recognised by its beginning, in either case and with or without quotes, so
    // "__STRUSTL__x 4 r" still has the level "4". The level is kept as a word and not checked
    // here, which is why "x" passes. "-order:" needs a field name: "-order:1" is none and stays in
    // the rest as ordinary text.
    const Case kCases[] = {
        {nullptr, -1, 0, "", "", ""},
        {"   ", -1, 0, "", "", ""},
        {"\"", -1, 0, "", "", ""},
        {" '  ", -1, 0, "", "", ""},
        {"report Parts", 0, 0, "", "", "report Parts"},
        {"  report Parts", 0, 0, "", "", "report Parts"},
        {"__STRUSTL__ 3 report Parts", 0, 1, "3", "", "report Parts"},
        {"__strustl__ -1 report", 0, 1, "-1", "", "report"},
        {"\"__STRUSTL__\" 2 report", 0, 1, "2", "", "report"},
        {"'__SUMSTL__' x", 0, 2, "x", "", ""},
        {"__STRUSTL__x 4 r", 0, 1, "4", "", "r"},
        {"__SUMSTL__", 2, 2, "", "", ""},
        {"__STRUSTL__   ", 2, 1, "", "", ""},
        {"3 report", 3, 0, "", "", ""},
        {"-order:NAME report Parts", 0, 0, "", "NAME", "report Parts"},
        {"\"-order:X_POSITION\" report", 0, 0, "", "X_POSITION", "report"},
        {"-ORDER:name", 0, 0, "", "name", ""},
        {"-order:1 report", 0, 0, "", "", "-order:1 report"},
        {"-order:", 0, 0, "", "", "-order:"},
    };
    for (const Case& c : kCases) {
        const builtins::PrintStlArgs args = builtins::ParsePrintStlArgs(c.text);
        EXPECT_EQ(args.result, c.result) << Shown(c.text);
        // With a result other than 0 the remaining members are not compared, so the values in
        // those rows are only fillers; the mode 2 in the row "__SUMSTL__", for example, is not
        // checked.
        if (c.result != 0)
            continue;
        EXPECT_EQ(args.mode, c.mode) << Shown(c.text);
        EXPECT_EQ(args.levelWord, c.level) << Shown(c.text);
        EXPECT_EQ(args.orderField, c.order) << Shown(c.text);
        EXPECT_EQ(args.rest, c.rest) << Shown(c.text);
    }
}

TEST(PrintStlArgs, LevelWords) {
    struct Case {
        const char* word;
        int level;
    };
    // A sign and the leading digits make the level, so "12x" is 12, and a word without digits is
    // 0. Values beyond int stop at the bound on their own side, INT_MAX or INT_MIN, instead of
    // wrapping round.
    const Case kCases[] = {
        {"3", 3},
        {"+5", 5},
        {"-1", -1},
        {"-x", 0},
        {"abc", 0},
        {"", 0},
        {" 7 ", 7},
        {"12x", 12},
        {"123456789012345678901234567890", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(builtins::StlLevel(c.word), c.level) << c.word;
}

} // namespace
