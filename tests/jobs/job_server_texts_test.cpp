// The job server's texts from outside: job-type key lists and the argument words of
// "___JobCreate", with the log lines of the words it ignores.
#include "jobs/job_create_args.h"
#include "jobs/job_record_text.h"
#include "jobs/job_type_keys.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A key is digits, optionally with a point and more digits, so "12.00000" passes while "1." and
// ".5" fail. Blanks may surround a key but not split it ("1 2"), and an empty entry at the start,
// middle or end refuses the whole list.
TEST(JobServerTexts, KeyLists) {
    struct Case {
        const char* keys;
        bool valid;
    } const kCases[] = {{"1,2", true}, {" 1 , 2 ", true}, {"7", true},           {"12.00000", true},
                        {"", false},   {" ", false},      {"1) OR (1=1", false}, {"1;2", false},
                        {"1,", false}, {",1", false},     {"1 2", false},        {"-1", false},
                        {".5", false}, {"1.", false},     {"0x10", false},       {"1,,2", false}};
    for (const Case& c : kCases)
        EXPECT_EQ(jobs::IsJobTypeKeyList(c.keys), c.valid) << "\"" << c.keys << "\"";
}

// Option words match in any letter case, and the last plain word becomes the name, so "A B" gives
// "B". Double quotes keep a blank inside a word, whereas an apostrophe within a word stays part of
// it.
TEST(JobServerTexts, JobCreateWords) {
    struct Case {
        const char* argument;
        const char* name;
        bool autoChoice, silent, selectOnly;
        // The text after "-selected", split off by "=" or ":"; empty when the option is absent or
        // has no value.
        const char* variable;
    } const kCases[] = {
        {"TOUCH", "TOUCH", false, false, false, ""},
        {"A B", "B", false, false, false, ""},
        {"-AUTO -Silent -seleonly", "", true, true, true, ""},
        {"-selected=JT", "", false, false, false, "JT"},
        {"-SELECTED:JT TOUCH", "TOUCH", false, false, false, "JT"},
        {"-", "", false, false, false, ""},
        {"\"TO UCH\"", "TO UCH", false, false, false, ""},
        {"TO'UCH", "TO'UCH", false, false, false, ""},
        {"-autox -selected -selected= -foo=bar", "", false, false, false, ""},
    };
    for (const Case& c : kCases) {
        const jobs::JobCreateArgs args = jobs::ParseJobCreateArgs(c.argument);
        EXPECT_EQ(args.jobTypeName, c.name) << c.argument;
        EXPECT_EQ(args.autoChoice, c.autoChoice) << c.argument;
        EXPECT_EQ(args.silent, c.silent) << c.argument;
        EXPECT_EQ(args.selectOnly, c.selectOnly) << c.argument;
        EXPECT_EQ(args.selectedVariable, c.variable) << c.argument;
    }
    // These exact lists cover the whole table: its last row supplies all four messages, so the
    // lone "-" must log nothing under these numbers. A new row with an ignored word changes them.
    EXPECT_EQ(testsupport::LogMessages(3810),
              (std::vector<std::string>{"___CreateJob() unknown Argument \"-autox\"",
                                        "___CreateJob() unknown Argument \"-selected\""}));
    // An option with a separator but an empty value gets its own message number.
    EXPECT_EQ(testsupport::LogMessages(3811),
              (std::vector<std::string>{"___CreateJob() unknown Argument \"-selected=\""}));
    EXPECT_EQ(testsupport::LogMessages(3812),
              (std::vector<std::string>{"___CreateJob() unknown Argument \"-foo=bar\""}));
}

// The format is used only with one %s followed by one %d, and %% gives a plain percent sign.
// Anything else, such as swapped, missing or extra conversions, falls back to "text: number", so
// neither value is lost.
TEST(JobServerTexts, DictionaryFormatWithATextAndANumber) {
    struct Case {
        const char* format;
        const char* want;
    } const kCases[] = {
        {"Befehl \"%s\" beendet mit %d", "Befehl \"ls\" beendet mit 3"},
        {"100%% %s: %d", "100% ls: 3"},
        {"%d %s", "ls: 3"},
        {"%s %s", "ls: 3"},
        {"%s %d %n", "ls: 3"},
        {"%s", "ls: 3"},
        {"no conversion", "ls: 3"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(jobs::FormatTextAndNumber(c.format, "ls", 3), c.want) << c.format;
}

} // namespace
