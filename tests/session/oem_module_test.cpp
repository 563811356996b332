// The OEM extension module of a session's role, against the test module copied beside a stand-in
// client program: which replies keep it loaded, the lines and codes of the others, the rules it
// delivers, its read-only file name, and its unload with each session.
#include "session/application_role.h"

#include "base/password_cipher.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"
#include "support/oem_module_copy.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::LogMessages;
using testsupport::OemModule;

// Relative to the test's current folder; SessionIn makes it absolute before it goes into the
// options.
constexpr const char* kFolder = "client";

// A session whose client program lies in the folder (VTLEXE), its role decided: Init loads the
// module.
CComPtr<CVANTRELUser> SessionIn(const std::string& folder) {
    // The folder must be in the options before InitStartupEnvironment, since the role's Init at
    // the end looks for the module beside the client program named there.
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetStartOptions(
        ("-DVTLEXE=" + std::filesystem::absolute(folder).string() + "/").c_str());
    session->InitStartupEnvironment();
    session->GetApplicationRole()->Init(session->GetStartOptions().GetCommandLine());
    return session;
}

// Empty unless a valid module is loaded, so the tests use it as the sign that the module was kept.
std::string FileNameVariable(CVANTRELUser& session) {
    return session.GetEnvString("VANTREL_OEM_DLL_FileName");
}

// The cipher text of the text under the fixed test key.
std::string Cipher(const std::string& text) {
    // Writes the key file into the current folder and leaves it there, because the session must
    // decipher the module's reply with the same key.
    std::string key;
    for (int i = 1; i <= 40; ++i)
        key += static_cast<char>(i);
    testsupport::WriteFile("vantrel.key", key + "Test-Pass-Phrase-2468ACE");
    chmod("vantrel.key", 0600);
    unsetenv("VANTREL_KEYFILE");
    char buffer[1024] = {};
    EXPECT_EQ(
        CSWProtect::cipherPwd(text.c_str(), static_cast<int>(text.size()), buffer, sizeof buffer),
        0);
    return buffer;
}

// How many mappings of the process map the module file.
int Mappings(const std::string& path) {
    // The kernel lists one line for each mapped part of a file, so a loaded module usually counts
    // several times. Only zero or more than zero means anything here.
    const std::string maps = testsupport::ReadFile("/proc/self/maps");
    int count = 0;
    for (size_t at = maps.find(path); at != std::string::npos; at = maps.find(path, at + 1))
        ++count;
    return count;
}

// The folder exists but holds no module, which is an ordinary installation: no variable, no rules
// and no log file at all.
TEST(OemModule, WithoutAModuleFileNothingIsLoadedOrSaid) {
    std::filesystem::create_directory(kFolder);
    const CComPtr<CVANTRELUser> session = SessionIn(kFolder);
    EXPECT_EQ(FileNameVariable(*session), "");
    EXPECT_EQ(session->GetApplicationRole()->GetOemRelationshipCount(), 0);
    EXPECT_FALSE(std::filesystem::exists("errlog.err"));
}

// Each reply is given to the test module through the environment, and a new session then loads it.
// The variable, the rule count, the log lines and the process's mappings must agree on whether it
// stayed.
TEST(OemModule, TheReplyDecidesWhetherTheModuleStays) {
    const std::string path = testsupport::PlaceOemModule(kFolder);
    const std::string invalid = path + " invalid!";
    // Eleven words: the first is the protocol, the eighth the number of rules, here 2, and the
    // last the closing word.
    const std::string kDefault = "550 a b c d 0 0 2 0 0 QELOEM";
    struct Case {
        const char* name;
        std::optional<std::string> reply; // none: the module's default
        bool throws;
        std::int32_t count;             // -1: invalid
        std::vector<std::string> lines; // code 1
    };
    // A quoted or bracketed group is one word, so the 3 in that case is still the eighth. A count
    // that is no number gives 0 and the module stays. The closing word is compared by case, but
    // more letters may follow it. The overlong reply has 21 characters and 1010 blanks before its
    // closing word, which puts it past the 1023 read.
    const Case kCases[] = {
        {"default", std::nullopt, false, 2, {}},
        {"protocol 551", "551 a b c d 0 0 2 0 0 QELOEM", false, -1, {invalid}},
        {"closing word in lower case", "550 a b c d 0 0 2 0 0 qeloem", false, -1, {invalid}},
        {"no closing word", "550 a b c d 0 0 2 0 0", false, -1, {invalid}},
        {"closing word with more", "550 a b c d 0 0 2 0 0 QELOEMX", false, 2, {}},
        {"quoted and bracketed words", "550 \"a b\" (c d) 'e f' g 0 0 3 0 0 QELOEM", false, 3, {}},
        {"non-numbers as counts", "550 a b c d x y zz 0 0 QELOEM", false, 0, {}},
        {"a count of 1000", "550 a b c d 0 0 1000 0 0 QELOEM", false, 1000, {}},
        {"blank", "   ", false, -1, {invalid}},
        {"empty", "", false, -1, {invalid}},
        {"protocol not a number", "QELOEM", false, -1, {invalid}},
        // Read to 1023 characters: the closing word beyond them is not seen.
        {"overlong",
         "550 a b c d 0 0 2 0 0" + std::string(1010, ' ') + " QELOEM",
         false,
         -1,
         {invalid}},
        {"cipher form", Cipher(kDefault), false, 2, {}},
        {"cipher form of a wrong reply", Cipher("550 a b c d 0 0 2 0 0 OEM"), false, -1, {invalid}},
        {"throwing",
         std::nullopt,
         true,
         -1,
         {"unhandled exception calling OEM-Dll:oem_id()", invalid}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("errlog.err");
        // Set before the session is made, because the module is asked while Init runs. The other
        // branch clears what an earlier case left.
        if (c.reply)
            setenv("OEM_TEST_REPLY", c.reply->c_str(), 1);
        else
            unsetenv("OEM_TEST_REPLY");
        if (c.throws)
            setenv("OEM_TEST_THROW_ID", "1", 1);
        else
            unsetenv("OEM_TEST_THROW_ID");
        // Released at the end of each round, which unloads the module. Otherwise the mappings of
        // one case would be counted in the next.
        const CComPtr<CVANTRELUser> session = SessionIn(kFolder);
        EXPECT_EQ(FileNameVariable(*session), c.count >= 0 ? path : "");
        // A module that was refused leaves the count at 0, whatever number its reply named.
        EXPECT_EQ(session->GetApplicationRole()->GetOemRelationshipCount(),
                  c.count >= 0 ? c.count : 0);
        EXPECT_EQ(LogMessages(1), c.lines);
        EXPECT_TRUE(LogMessages(0).empty());
        EXPECT_EQ(Mappings(path) > 0, c.count >= 0) << "loaded only while valid";
    }
}

// A missing identification function is logged under code 0, while a wrong reply is logged under
// code 1. The text is the same.
TEST(OemModule, AModuleWithoutIdentificationIsUnloadedWithOneLine) {
    const std::string path = testsupport::PlaceOemModule(kFolder, OemModule::kWithoutId);
    const CComPtr<CVANTRELUser> session = SessionIn(kFolder);
    EXPECT_EQ(LogMessages(0), std::vector<std::string>{path + " invalid!"});
    EXPECT_TRUE(LogMessages(1).empty());
    EXPECT_EQ(FileNameVariable(*session), "");
    EXPECT_EQ(Mappings(path), 0);
    // With no module loaded, asking for a rule is answered with 1 and needs no check beforehand by
    // the caller.
    const char* words[3] = {};
    EXPECT_EQ(session->GetApplicationRole()->GetOemRelationship(0, &words[0], &words[1], &words[2]),
              1);
}

TEST(OemModule, TheFileNameIsReadOnlyOnceAValidModuleIsLoaded) {
    const std::string path = testsupport::PlaceOemModule(kFolder);
    const CComPtr<CVANTRELUser> session = SessionIn(kFolder);
    ASSERT_EQ(FileNameVariable(*session), path);
    // The assignment is tried as a command would make it. The variable must keep the path of the
    // module that is really loaded.
    session->GetEnvironment().exec("VANTREL_OEM_DLL_FileName=elsewhere.so");
    EXPECT_EQ(FileNameVariable(*session), path);
    EXPECT_EQ(session->GetEnvironment().isExport("VANTREL_OEM_DLL_FileName"), 1);
}

TEST(OemModule, RulesAreReadAsTheModuleDeliversThem) {
    testsupport::PlaceOemModule(kFolder);
    // Of these 1104 characters 1023 are read. "A B " takes four of them, so 1019 letters are left
    // for the third word.
    const std::string overlong = "A B " + std::string(1100, 'C');
    struct Case {
        const char* name;
        const char* rules;
        int result;
        std::vector<std::string> words; // on 0
    };
    // Blank or empty text answers 2, and fewer than three filled words answer 4. Words after the
    // third are dropped. Quotes are taken off a word, but brackets stay part of it.
    const Case kCases[] = {
        {"three words", "OEM.X QEL.DOC QEL.PART", 0, {"OEM.X", "QEL.DOC", "QEL.PART"}},
        {"quoted and bracketed",
         "\"OEM X\" (QEL DOC) 'QEL.PART'",
         0,
         {"OEM X", "(QEL DOC)", "QEL.PART"}},
        {"more than three words", "A B C D", 0, {"A", "B", "C"}},
        {"two words", "OEM.X QEL.DOC", 4, {}},
        {"a blank third word", "OEM.X QEL.DOC ''", 4, {}},
        {"blanks", "   ", 2, {}},
        {"empty", "", 2, {}},
        // Read to 1023 characters.
        {"overlong", overlong.c_str(), 0, {"A", "B", std::string(1019, 'C')}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        setenv("OEM_TEST_RULES", c.rules, 1);
        const CComPtr<CVANTRELUser> session = SessionIn(kFolder);
        const char* words[3] = {};
        ASSERT_EQ(
            session->GetApplicationRole()->GetOemRelationship(0, &words[0], &words[1], &words[2]),
            c.result);
        if (c.result == 0) {
            // The words are copied into strings while the session, and with it the module, is
            // still held.
            EXPECT_EQ(std::vector<std::string>(words, words + 3), c.words);
        }
    }
    // An index the module refuses, and one at which it throws.
    setenv("OEM_TEST_RULES", "A B C", 1);
    // The module throws at index 3 only, so the call with index 1 before it shows a plain refusal.
    // Both answer 1, but only the throw is logged.
    setenv("OEM_TEST_THROW_RULE", "3", 1);
    const CComPtr<CVANTRELUser> session = SessionIn(kFolder);
    const char* words[3] = {};
    // Belongs to the session, so it may be used only as long as the session above is held.
    IApplicationRole& role = *session->GetApplicationRole();
    EXPECT_EQ(role.GetOemRelationship(1, &words[0], &words[1], &words[2]), 1);
    // Removed so that the line expected below can only come from the call at index 3.
    std::filesystem::remove("errlog.err");
    EXPECT_EQ(role.GetOemRelationship(3, &words[0], &words[1], &words[2]), 1);
    EXPECT_EQ(LogMessages(1),
              std::vector<std::string>{
                  "unhandled exception reading from OEM-Dll:OEM_RelationShip() at pos 3"});
    unsetenv("OEM_TEST_THROW_RULE");
    unsetenv("OEM_TEST_RULES");
}

// Two sessions hold the same file at once. Releasing one must not take the module from the other,
// and releasing the last must unmap it.
TEST(OemModule, EachSessionLoadsAndUnloadsItForItself) {
    const std::string path = testsupport::PlaceOemModule(kFolder);
    CComPtr<CVANTRELUser> first = SessionIn(kFolder);
    CComPtr<CVANTRELUser> second = SessionIn(kFolder);
    EXPECT_EQ(FileNameVariable(*first), path);
    EXPECT_EQ(FileNameVariable(*second), path);
    first.Release();
    ASSERT_GT(Mappings(path), 0) << "the second session still holds it";
    const char* words[3] = {};
    // Calls into the module after the first session is gone: the code must still be mapped and
    // answer with its own rule.
    EXPECT_EQ(second->GetApplicationRole()->GetOemRelationship(1, &words[0], &words[1], &words[2]),
              0);
    EXPECT_STREQ(words[0], "OEM.XREF.OFF.DOC");
    second.Release();
    // Holds only if no other session in the process still has the module loaded.
    EXPECT_EQ(Mappings(path), 0);
}

} // namespace
