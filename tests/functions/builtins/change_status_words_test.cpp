// The argument words of "___ChangeStatus": options in any case and whole, values after a colon or
// an equals sign, targets plain or after "-next" (outer quotes removed), the last target winning,
// and the words that are no option.
#include "functions/builtins/change_status_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words read, as "auto,sele,silent|selection name|uid name|target|unknown;unknown;".
std::string Read(const char* argument) {
    const builtins::ChangeStatusWords words = builtins::ReadChangeStatusWords(argument);
    std::string text = std::string(words.automatic ? "A" : "-") +
                       (words.selectionOnly ? "S" : "-") + (words.silent ? "Q" : "-") + "|" +
                       words.selectionName + "|" + words.uidName + "|" +
                       words.target.value_or("(none)") + "|";
    for (const std::string& word : words.unknown)
        text += word + ";";
    return text;
}

TEST(ChangeStatusWords, OptionsTargetsAndUnknownWords) {
    struct Case {
        const char* argument;
        const char* want;
    } const kCases[] = {
        {nullptr, "---|||(none)|"},
        {" ", "---|||(none)|"},
        {"-auto -SILENT -Sele:X", "ASQ|X||(none)|"},
        {"-sele=X -uid:Y", "-S-|X|Y|(none)|"},
        {"00003", "---|||00003|"},
        {"-next:\"00003\"", "---|||00003|"},
        {"\"-next=00003\"", "---|||00003|"},
        {"-next:'0000 3'", "---|||0000 3|"},
        {"00001 -next:00003", "---|||00003|"},
        {"-next:00003 00001", "---|||00001|"},
        {"\"a b\" (c d)", "---|||(c d)|"},
        {"-autox -auto:1 -sele -UID: -next -foo",
         "---|||(none)|-autox;-auto:1;-sele;-UID:;-next;-foo;"},
        {"-selection:X -uidx:Y", "---|||(none)|-selection:X;-uidx:Y;"},
        {"\"\" -", "---|||(none)|-;"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Read(c.argument), c.want) << (c.argument ? c.argument : "(null)");
}

} // namespace
