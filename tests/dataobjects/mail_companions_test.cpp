/*
 * Checks the text helpers behind dropped mails and files. ReadMailCompanions gets the text dropped
 * along with a number of messages and picks a table layout by comparing its TABs with that number,
 * giving one companion per message or none. Values read from outside are then escaped in two
 * steps, first the substitution markers and then the line breaks. The remaining checks turn key
 * and effect bits into mode names, quote path lists and find the common start of type names. They
 * work on plain values and need no session or database.
 */
#include "dataobjects/mail_companions.h"
#include "script/subst_scan.h"

#include "dataobjects/drag_drop_texts.h"
#include "dataobjects/vantrel_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dataobjects::MailCompanion;

// Writes the companions as [from|subject|date|note], so that one comparison covers their number,
// their order and their empty fields.
std::string Shown(const std::vector<MailCompanion>& companions) {
    std::string text;
    for (const MailCompanion& c : companions)
        text += "[" + c.from + "|" + c.subject + "|" + c.date + "|" + c.note + "]";
    return text;
}

TEST(MailCompanions, TheTabCountChoosesTheLayoutOfTheTable) {
    // For n messages, n+1 TABs mean subjects only, and two or three times as many mean a header
    // line and n lines of two or three columns. With 2 messages that is 3, 6 or 9 TABs; the text
    // with 4 fits none of them.
    struct Case {
        const char* what;
        std::string text;
        int count;
        const char* values; // none: no companions
    } const kCases[] = {
        {"no TAB: the notes up to each blank line", "first\r\nnote\r\n\r\nsecond note", 2,
         "[|||first\r\nnote][|||second note]"},
        {"no TAB and no blank line: the whole text each time", "only note", 2,
         "[|||only note][|||only note]"},
        {"one TAB more than messages: the subjects", "x\t  One\t  Two\t", 2, "[|One||][|Two||]"},
        {"one TAB more, none after the first: up to the text's last character", "Subject\t\t", 1,
         "[|Subject\t||]"},
        {"two columns per line after a header line",
         "Subject\tReceived\t\r\nHello\t01.02.2024\t\r\nRe: x\t02.02.2024\t\r\n", 2,
         "[|Hello|01.02.2024|][|Re: x|02.02.2024|]"},
        {"three columns per line after a header line",
         "From\tSubject\tReceived\t\r\nAnna\tHello\t01.02.2024\t\r\nBert\tRe: x\t02.02.2024\t\r\n",
         2, "[Anna|Hello|01.02.2024|][Bert|Re: x|02.02.2024|]"},
        {"three columns, the last line cut short",
         "From\tSubject\tReceived\t\r\nAnna\tHello\t01.02.2024\t\r\nBert\tRe: x\t\t", 2,
         "[Anna|Hello|01.02.2024|][Bert|Re: x||]"},
        {"no layout fits", "a\tb\tc\td\te", 2, nullptr},
        {"no messages", "a\tb", 0, nullptr},
    };
    for (const Case& c : kCases) {
        const std::vector<MailCompanion> read = dataobjects::ReadMailCompanions(c.text, c.count);
        if (c.values == nullptr)
            EXPECT_TRUE(read.empty()) << c.what;
        else
            EXPECT_EQ(Shown(read), c.values) << c.what;
    }
}

TEST(MailCompanions, SubjectsStayInsideTheText) {
    // The second message finds no TAB three characters on: its span is the text but its last
    // character.
    const std::vector<MailCompanion> read = dataobjects::ReadMailCompanions("a\t  S\t\t", 2);
    EXPECT_EQ(Shown(read), "[|S||][|\t||]");
    // Texts of nothing but TABs, one more than messages, choose the subject layout while holding
    // no subject to find.
    for (int count = 1; count < 5; ++count) {
        const std::string text = std::string(static_cast<std::size_t>(count) + 1, '\t');
        for (const MailCompanion& c : dataobjects::ReadMailCompanions(text, count))
            EXPECT_LE(c.subject.size(), text.size()) << count;
    }
}

TEST(MailCompanions, ValuesAreEscapedToStayOneLineThatRunsNothing) {
    struct Case {
        const char* value;
        const char* escaped;
    } const kCases[] = {
        {"plain", "plain"},
        {"#(YRQSFKT:x) $(HOME) @(\\n)", "#(#)(YRQSFKT:x) #($)(HOME) #(@)(\\n)"},
        {"line\r\nbreak\n", "line\r@(\\n)break@(\\n)"},
        {"", ""},
    };
    for (const Case& c : kCases) {
        // The markers must be escaped first: a line feed becomes @(\n), whose own marker the first
        // step would otherwise escape as well. A carriage return stays as it is.
        std::string escaped = subst_escape_markers(c.value);
        CVantrelFolder::EscapeLineBreaks(escaped);
        EXPECT_EQ(escaped, c.escaped) << c.value;
    }
}

TEST(DragDropTexts, ModesListsAndTypePrefixes) {
    // The bits 8 and 4 give COPY and MOVE alone and LINK together; another bit, such as 1, leaves
    // the default.
    struct KeyCase {
        LONG keys;
        const char* mode;
    } const kKeys[] = {{0, "DEFAULT"}, {8, "COPY"}, {4, "MOVE"}, {12, "LINK"}, {1, "DEFAULT"}};
    for (const KeyCase& c : kKeys)
        EXPECT_STREQ(dataobjects::KeyMode(c.keys), c.mode) << c.keys;
    // When several effects are allowed the lowest bit decides: 7 gives COPY, 6 gives MOVE.
    struct EffectCase {
        LONG effect;
        const char* mode;
    } const kEffects[] = {{0, ""}, {1, "COPY"}, {7, "COPY"}, {2, "MOVE"}, {6, "MOVE"}, {4, "LINK"}};
    for (const EffectCase& c : kEffects)
        EXPECT_STREQ(dataobjects::DropMode(c.effect), c.mode) << c.effect;
    EXPECT_EQ(dataobjects::QuotedPathList({"/a b", "/c"}), " \"/a b\" \"/c\"");
    EXPECT_EQ(dataobjects::QuotedPathList({}), "");

    // The prefix is made of whole parts between dots, so QEL.DOC and QEL.DOCX share only QEL. An
    // empty type in the list leaves nothing in common.
    struct PrefixCase {
        std::vector<std::string> types;
        const char* prefix;
    } const kPrefixes[] = {
        {{"QEL.DOC.ENG", "QEL.DOC.ENG.CAD"}, "QEL.DOC.ENG"},
        {{"QEL.DOC.A", "QEL.PART.B"}, "QEL"},
        {{"A.X", "B.Y"}, ""},
        {{"QEL.DOC", "QEL.DOCX"}, "QEL"},
        {{"QELX.A", "QEL.A"}, ""},
        {{"DEMO.DRAWING"}, "DEMO.DRAWING"},
        {{"DEMO.DRAWING", ""}, ""},
        {{}, ""},
    };
    for (const PrefixCase& c : kPrefixes)
        EXPECT_EQ(dataobjects::CommonTypePrefix(c.types), c.prefix) << c.prefix;
}

} // namespace
