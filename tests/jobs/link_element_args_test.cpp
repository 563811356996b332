// The argument of "___LinkElement" read into the other record's word, the relationship id and the
// option pairs, with a substitution that marks what it was given.
#include "jobs/link_element_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "$(V)" stands for a value with blanks and pairs; any other word comes back in brackets, so
// that the test sees which texts were substituted, and how often.
std::string Substitute(const std::string& word) {
    if (word == "$(V)")
        return "POSITION=7 NUMBER1;2";
    if (word == "$(E)")
        return "";
    return "[" + word + "]";
}

std::string Describe(const std::optional<jobs::LinkElementArgs>& args) {
    if (!args)
        return "none";
    std::string text = "record " + args->record;
    if (args->id)
        text += " | id " + *args->id;
    for (const auto& [name, value] : args->options)
        text += " | " + name + "=" + value;
    return text;
}

TEST(LinkElementArgs, WordsIdAndPairs) {
    struct Case {
        const char* argument;
        const char* want;
    };
    const Case kCases[] = {
        {nullptr, "none"},
        {"", "none"},
        {" \t ", "none"},
        {"QELKEY=12", "record [QELKEY=12]"},
        {"'QELKEY = 12'", "record [QELKEY = 12]"},
        {"R", "record R"},
        {"$(E)", "record "},
        {"Rec ID=QEL.X", "record [Rec] | id [QEL.X]"},
        {"Rec id=QEL.X", "record [Rec] | id [QEL.X]"},
        {"Rec \"ID= QEL.X \"", "record [Rec] | id [QEL.X]"},
        {"Rec 'Id=A B' POSITION=5", "record [Rec] | id [A B] | [POSITION]=5"},
        {"Rec POSITION=5", "record [Rec] | [POSITION]=5"},
        {"Rec A=1 POSITION;5", "record [Rec] | A=1 | [POSITION]=5"},
        {"Rec ID=X POSITION= 5 A=b", "record [Rec] | id X | [POSITION]=5 | A=b"},
        {"Rec POSITION='a b'", "record [Rec] | [POSITION]=[a b]"},
        {"Rec 'POSITION=a b' 'N;x=y'", "record [Rec] | [POSITION]=[a b] | N=[x=y]"},
        {"Rec POSITION=1 position=2", "record [Rec] | [POSITION]=2"},
        {"Rec =5 POSITION=1", "record [Rec] | [POSITION]=1"},
        {"Rec POSITION=", "record [Rec] | [POSITION]="},
        // A rest without "=" and quotes is substituted as a whole, then read as it stands.
        {"Rec $(V)", "record [Rec] | POSITION=7 | NUMBER1=2"},
        {"Rec ID=X $(V)", "record [Rec] | id X | POSITION=7 | NUMBER1=2"},
        {"Rec POSITION;5", "record [Rec] | [POSITION=5]"},
        {"Rec lonely", "record [Rec] | [lonely]="},
        {"Rec a b", "record [Rec] | [a= | b]="},
        // The id word must come second; later it is a pair.
        {"Rec A=1 ID=X", "record [Rec] | A=1 | [ID]=X"},
    };
    for (const Case& c : kCases) {
        const std::string got = Describe(jobs::ParseLinkElementArgs(c.argument, Substitute));
        EXPECT_EQ(got, c.want) << (c.argument ? c.argument : "(null)");
    }
}

TEST(LinkElementArgs, VeryLongWordsStayWhole) {
    const std::string name(5000, 'N');
    const std::string value(70000, 'v');
    const std::string argument = name + " ID=" + value + " " + name + "=" + value;
    const auto args =
        jobs::ParseLinkElementArgs(argument.c_str(), [](const std::string& w) { return w; });
    ASSERT_TRUE(args);
    EXPECT_EQ(args->record, name);
    EXPECT_EQ(args->id, value);
    ASSERT_EQ(args->options.size(), 1u);
    EXPECT_EQ(args->options[0].first, name);
    EXPECT_EQ(args->options[0].second, value);
}

TEST(LinkElementArgs, KeyWords) {
    using Kind = jobs::KeyWord::Kind;
    struct Case {
        const char* word;
        Kind kind;
        const char* number;
    };
    const Case kCases[] = {
        {"QELKEY=12", Kind::kNumber, "12"},
        {"QELKEY  = 12,5 ", Kind::kNumber, "12.5"},
        {"QELKEY=\t7.00000", Kind::kNumber, "7.00000"},
        {"QELKEY=1 OR 1=1", Kind::kInvalid, ""},
        {"QELKEY=12;DROP TABLE X", Kind::kInvalid, ""},
        {"QELKEY=", Kind::kInvalid, ""},
        {"QELKEY=-3", Kind::kInvalid, ""},
        {"QELKEY=1,5,5", Kind::kInvalid, ""},
        {"QELKEY=$(X)", Kind::kInvalid, ""},
        {"qelkey=12", Kind::kNone, ""},
        {"QELKEYS=12", Kind::kNone, ""},
        {"Named", Kind::kNone, ""},
    };
    for (const Case& c : kCases) {
        const jobs::KeyWord key = jobs::ReadKeyWord(c.word);
        EXPECT_EQ(key.kind, c.kind) << c.word;
        EXPECT_EQ(key.number, c.number) << c.word;
    }
}

} // namespace
