#include "base/rights_letters.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ReadFile;

constexpr std::uint32_t R = 1, W = 2, D = 4, C = 8, O = 16, G = 32, A = 64, L = 128;

TEST(RightBits, ParseSignedLetters) {
    struct Case {
        const char* text;
        int result;
        std::uint32_t granted;
        std::uint32_t denied;
    };
    const Case kCases[] = {
        {"+R +w -D", 0, R | W, D}, {"+W-W", 0, 0, W},
        {"-W+W", 0, W, 0},         {"+r+w+d+c+o+g+a+l", 0, R | W | D | C | O | G | A | L, 0},
        {"+ R", 0, R, 0},          {"RW", 3, 0, 0},
        {"+R+X", 1, R, 0},         {"+X", 3, 0, 0},
        {"+R-", 1, R, 0},          {"+R,+W", 1, R | W, 0},
        {"+1", 3, 0, 0},           {"", 0, 0, 0},
        {" \t", 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        RightBits bits("+C-A"); // whatever was there before is cleared
        EXPECT_EQ(bits.Parse(c.text), c.result);
        EXPECT_EQ(bits.Granted(), c.granted);
        EXPECT_EQ(bits.Denied(), c.denied);
        EXPECT_EQ(bits.Effective(), c.granted & ~c.denied);
    }
    RightBits kept("+R-W");
    EXPECT_EQ(kept.Parse(nullptr), 2);
    EXPECT_EQ(kept.Granted(), R);
    EXPECT_EQ(kept.Denied(), W);
    RightBits copy = kept;
    EXPECT_EQ(copy.Denied(), W);
}

TEST(RightBits, ParsePlainLetters) {
    struct Case {
        const char* text;
        int result;
        std::uint32_t granted;
    };
    const Case kCases[] = {
        {"RW", 0, R | W}, {"r w\td", 0, R | W | D}, {"RX", 1, R}, {"+R", 1, R}, {"X", 3, 0},
        {"", 0, 0},       {"lA", 0, L | A}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        RightBits bits("-C");
        EXPECT_EQ(bits.ParseLetters(c.text), c.result);
        EXPECT_EQ(bits.Granted(), c.granted);
        EXPECT_EQ(bits.Denied(), 0u);
    }
    RightBits kept("+D");
    EXPECT_EQ(kept.ParseLetters(nullptr), 2);
    EXPECT_EQ(kept.Granted(), D);
    EXPECT_EQ(RightBits::LetterToBit("L"), 7);
    EXPECT_EQ(RightBits::LetterToBit("x"), -1);
    EXPECT_EQ(RightBits::LetterToBit("+"), -1);
}

std::string Printed(const RightArgs& args) {
    std::FILE* f = std::tmpfile();
    args.Print(f);
    std::string text(std::ftell(f), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
}

TEST(RightArgs, ParseAndPrintRoundTrip) {
    RightArgs args;
    ASSERT_EQ(args.Parse("DefaultRights=-W-D GroupRights=+W+D OwnerRights=+W+D", nullptr), 0);
    EXPECT_EQ(args.GetGranted(), (W | D) | (W | D) << 10);
    EXPECT_EQ(args.GetDenied(), (W | D) << 20);
    const std::string printed = Printed(args);
    EXPECT_EQ(printed, "\"OwnerRights=+W+D\" \"GroupRights=+W+D\" \"DefaultRights=-W-D\" ");

    struct Case {
        const char* text;
        const char* printed;
    };
    const Case kCases[] = {
        {"owner=admin GROUP=eng World=all OwnerRights=+R+W-D",
         "\"Owner=admin\" \"Group=eng\" \"WorldGroup=all\" \"OwnerRights=+R+W-D\" "},
        {"WorldGroup = x", nullptr}, // three arguments, all unknown
        {"\"Owner = two words\" worldgroup=w", "\"Owner=two words\" \"WorldGroup=w\" "},
        {"Owner=\"quoted\" GroupRights=+L", "\"Owner=quoted\" "},
        {"OwnerRights=+A+G+O+C DefaultRights=+R", "\"OwnerRights=+C+O+G+A\" \"DefaultRights=+R\" "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        RightArgs parsed;
        EXPECT_EQ(parsed.Parse(c.text, nullptr), 0);
        EXPECT_EQ(Printed(parsed), c.printed ? c.printed : "");
        EXPECT_EQ(parsed.IsEmpty(), c.printed == nullptr);
        // What is printed reads back into the same arguments (L aside).
        RightArgs again;
        again.Parse(Printed(parsed).c_str(), nullptr);
        EXPECT_EQ(Printed(again), Printed(parsed));
    }
}

TEST(RightArgs, EmptyTextChangesNothingAndNamesCanBeCleared) {
    RightArgs args;
    args.Parse("Owner=me OwnerRights=+R", nullptr);
    EXPECT_EQ(args.Parse("   ", nullptr), 1);
    EXPECT_EQ(args.Parse(nullptr, nullptr), 1);
    EXPECT_STREQ(args.GetOwner(), "me");
    EXPECT_EQ(args.SetOwner(" "), 0);
    EXPECT_EQ(args.GetOwner(), nullptr);
    args.SetRights("+W", 10);
    args.SetRights("-R", 0);
    EXPECT_EQ(args.GetGranted(), W << 10);
    EXPECT_EQ(args.GetDenied(), R);
    args.Clear();
    EXPECT_TRUE(args.IsEmpty());
    args.Print(nullptr);
}

TEST(RightArgs, WarningsForUnknownArgumentsAndLetters) {
    RightArgs args;
    args.Parse("OwnerRights=RW GroupRights=+R+X Owner = admin", nullptr);
    EXPECT_EQ(args.GetGranted(), R << 10); // the valid item counts
    args.Parse("Bogus=1", "custom: %s / %-6.3s|");
    args.Parse("Other=2", "bad: %d %s");
    args.Parse("Fifth=3", "%s %s %s %s %s");
    args.Parse("Percent=4", "100%% %s");
    const std::string log = ReadFile("errlog.err");
    for (const char* line : {
             "warning: ___setRights: invalid Right-Symbols: \"RW\"",
             "warning: ___setRights: unknown Right-Symbol found in \"+R+X\"",
             "warning: ___setRights Arguments: unknown argument Owner ",
             "warning: ___setRights Arguments: unknown argument = ",
             "warning: ___setRights Arguments: unknown argument admin ",
             "custom: Bogus=1 / Bog   |",
             "warning: ___setRights Arguments: unknown argument Other=2 ",
             "warning: ___setRights Arguments: unknown argument Fifth=3 ",
             "100% Percent=4",
         }) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("bad:"), std::string::npos);
}

TEST(RightArgs, ReadsAtMost1023Characters) {
    // The owner's name runs to the 1023rd character of the text.
    const std::string text = "Owner=" + std::string(1100, 'n');
    RightArgs args;
    ASSERT_EQ(args.Parse(text.c_str(), nullptr), 0);
    EXPECT_EQ(std::string(args.GetOwner()).size(), 1023u - 6u);
}

TEST(RightsPrint, OnlyTheSevenPrintedLetters) {
    std::FILE* f = std::tmpfile();
    rights_print(f, "OwnerRights", L, 0);
    rights_print(f, "GroupRights", R | L, W);
    rights_print(nullptr, "x", R, 0);
    std::string text(std::ftell(f), '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_EQ(text, "\"GroupRights=+R-W\" ");
}

} // namespace
