/*
 * Checks the pieces that decide on a login without a password dialog: recognising the marker text,
 * the permission in the ini file for the account that runs the process, and the parsing and
 * limiting of numeric settings. The tests are tables of cases and share no state. The ini cases
 * write their files into the working directory and take the expected user from the system, so they
 * hold under whichever account runs them.
 */
#include "session/automatic_login.h"

#include "base/ansi_case.h"
#include "base/ini_file.h"
#include "script/account_name.h"
#include "session/autologin_marker.h"
#include "session/login_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(AutoLoginMarker, OnlyTheWholeMarkerCounts) {
    const std::u16string marker = session::kAutoLoginMarker;
    // The cut case relies on this length: its 11 characters are the marker less its last one.
    ASSERT_EQ(marker.size(), 12u);
    struct Case {
        const char* name;
        std::u16string text;
        bool null;
        bool want;
    } const kCases[] = {
        {"marker", marker, false, true},
        {"null", u"", true, false},
        {"empty", u"", false, false},
        {"word only", u"AUTOLOGIN", false, false},
        {"marker and more", marker + u"x", false, false},
        {"marker cut", marker.substr(0, 11), false, false},
        {"lower case", u"\u0001\u0002\u0003autologin", false, false},
    };
    // The length is passed separately, so null and empty text both come with 0 and differ in the
    // pointer alone.
    for (const Case& c : kCases)
        EXPECT_EQ(session::IsAutoLoginMarker(c.null ? nullptr : c.text.c_str(),
                                             static_cast<unsigned>(c.text.size())),
                  c.want)
            << c.name;
}

TEST(AutomaticLogin, TheIniMustEnableItForTheProcesssOwnAccount) {
    std::string user;
    std::string domain;
    ASSERT_EQ(getaccountname(user, domain), 0);
    // The changed copies show that user and domain are compared without regard to case.
    std::string upperUser = user;
    base::ansi_upper(upperUser);
    std::string lowerDomain = domain;
    base::ansi_lower(lowerDomain);
    struct Case {
        const char* name;
        std::optional<std::string> section; // none: no section AutoLogin
        std::string login;
        bool want;
    } const kCases[] = {
        {"enabled, any domain", "AutoLogin=1", upperUser, true},
        {"enabled by a variable", "AutoLogin=$(ON)", user, true},
        {"enabled, this domain in other case", "AutoLogin=1\nDomainName=" + lowerDomain, user,
         true},
        {"enabled, blank domain", "AutoLogin=1\nDomainName=  ", user, true},
        {"another domain", "AutoLogin=1\nDomainName=elsewhere", user, false},
        {"another user", "AutoLogin=1", user + "x", false},
        {"empty login name", "AutoLogin=1", "", false},
        {"disabled", "AutoLogin=0", user, false},
        {"no number", "AutoLogin=abc", user, false},
        {"unset variable", "AutoLogin=$(UNSET)", user, false},
        {"no AutoLogin entry", "DomainName=" + domain, user, false},
        {"no section", std::nullopt, user, false},
    };
    QELENV environment;
    // A value other than 1, to show that the variable is expanded and that a non-zero number
    // enables the login.
    environment.put("ON=7");
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = "case" + std::to_string(index++) + ".ini";
        // A file of its own for each case keeps entries of an earlier one out. The CONNECT section
        // is there in each, so the case without an AutoLogin section still reads a file with
        // content.
        testsupport::WriteFile(path, "[CONNECT]\nX=1\n" +
                                         (c.section ? "[AutoLogin]\n" + *c.section + "\n" : ""));
        IniFile ini(path.c_str(), 1);
        EXPECT_EQ(session::IsAutomaticLoginEnabled(&ini, environment, c.login), c.want);
    }
    // Without an ini file the answer is no, even for the process's own user.
    EXPECT_FALSE(session::IsAutomaticLoginEnabled(nullptr, environment, user));
}

TEST(LoginSettings, WholeNumbersAndTheDataSyncBounds) {
    // Blanks around the digits are accepted, a line break is not. A number too large for long
    // gives no value rather than the nearest limit.
    struct Number {
        const char* text;
        std::optional<long> want;
    } const kNumbers[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"", std::nullopt},
        {" \n5", std::nullopt},
        {"  ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"12abc", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Number& n : kNumbers)
        EXPECT_EQ(session::WholeNumber(n.text), n.want) << "'" << n.text << "'";

    // From 500 to 3600000 a value is kept, both ends included; outside, 10000 takes its place, so
    // 499 and 3600001 both become 10000. Zero is exempt and stays 0, and a web session gets 0 even
    // for the valid 30000.
    struct Interval {
        int in;
        bool web;
        int want;
    } const kIntervals[] = {
        {100, false, 10000},     {499, false, 10000}, {500, false, 500},  {3600000, false, 3600000},
        {3600001, false, 10000}, {0, false, 0},       {-5, false, 10000}, {30000, true, 0},
    };
    for (const Interval& i : kIntervals)
        EXPECT_EQ(session::BoundedDBSyncInterval(i.in, i.web), i.want) << i.in << " web " << i.web;
}

} // namespace
