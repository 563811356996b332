// The console client's passwd against a fresh database: a new password with characters that code
// page 1252 lacks is refused with the rule it breaks, and the old password stays.
#include "client_program.h"

#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;

class CommandPasswdTest : public clienttest::DemoDatabaseTest {
protected:
    // The demo user's call with the lines on standard input (the password of the login first).
    static ClientRun AsDemo(const std::string& command, const std::string& input) {
        return clienttest::RunAsDemo({command}, input);
    }
};

TEST_F(CommandPasswdTest, APasswordOutsideTheCodePageIsRefusedAndTheOldOneStays) {
    struct Case {
        const char* name;
        const char* password; // UTF-8, as a terminal sends it
    };
    const Case kCases[] = {
        {"Cyrillic", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"},
        {"Japanese", "\xE3\x83\x91\xE3\x82\xB9\xE3\x83\xAF\xE3\x83\xBC\xE3\x83\x89"},
        {"one Greek letter among Latin ones", "Pass\xCE\xA9word"},
    };
    for (const Case& c : kCases) {
        const std::string typed = c.password;
        const ClientRun refused =
            AsDemo("passwd", std::string(kDemoPassword) + "\n" + typed + "\n" + typed);
        EXPECT_EQ(refused.status, 10) << c.name << "\n" << Describe(refused);
        EXPECT_NE(refused.err.find("the new password is refused: a password holds only "
                                   "characters of code page 1252"),
                  std::string::npos)
            << c.name << "\n"
            << Describe(refused);
        EXPECT_NE(refused.err.find("the password is not changed"), std::string::npos)
            << c.name << "\n"
            << Describe(refused);
        EXPECT_EQ(refused.out.find("the password is changed"), std::string::npos) << c.name;
        EXPECT_EQ(AsDemo("login", typed).status, 1) << c.name << ": the refused password";
        // What the password would have been stored as, had its characters become '?'.
        EXPECT_EQ(AsDemo("login", std::string(6, '?')).status, 1) << c.name;
        EXPECT_EQ(AsDemo("login", kDemoPassword).status, 0) << c.name << ": the old password";
    }
    // A password of the code page's own letters is taken.
    const std::string latin = "Gr\xC3\xBC\xC3\x9F"
                              "e-\xE2\x82\xAC"; // Grüße-€
    const ClientRun changed =
        AsDemo("passwd", std::string(kDemoPassword) + "\n" + latin + "\n" + latin);
    ASSERT_EQ(changed.status, 0) << Describe(changed);
    EXPECT_EQ(AsDemo("login", latin).status, 0);
    EXPECT_EQ(AsDemo("login", kDemoPassword).status, 1);
}

TEST_F(CommandPasswdTest, ANewPasswordTooLongIsARefusedPassword) {
    const std::string tooLong(1025, 'x');
    for (const std::string& input : {std::string(kDemoPassword) + "\n" + tooLong + "\n" + tooLong,
                                     std::string(kDemoPassword) + "\nShort-1\n" + tooLong}) {
        const ClientRun refused = AsDemo("passwd", input);
        EXPECT_EQ(refused.status, 10) << Describe(refused);
        EXPECT_EQ(refused.err, "vantrel: the new password is longer than 1024 bytes; the password "
                               "is not changed\n")
            << "no usage hint: " << Describe(refused);
    }
    EXPECT_EQ(AsDemo("login", kDemoPassword).status, 0) << "the old password";
}

} // namespace
