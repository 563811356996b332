#include "script/locale_case.h"
#include "script/preview_path.h"
#include "script/qelenv.h"
#include "support/temp_dir.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PreviewInstalled, NeedsAPathOutsideTheProgramWithItsIniFile) {
    const std::string root = (fs::current_path() / "inst").string();
    fs::create_directories(root + "/Prog/preview");
    fs::create_directories(root + "/Viewer");
    testsupport::WriteFile(root + "/Prog/preview/ruziv.ini", "");
    testsupport::WriteFile(root + "/Viewer/ruziv.ini", "");
    fs::create_directories(root + "/Empty");
    struct Case {
        std::string exe;
        std::string preview;
        bool installed;
    };
    std::string backslashed = root + "/Viewer/";
    for (char& c : backslashed)
        c = c == '/' ? '\\' : c;
    const Case kCases[] = {
        {root + "/Prog", root + "/Prog/preview", false},
        {root + "/PROG", root + "/prog/preview", false}, // compared without regard to case
        {root + "/Prog", root + "/Viewer", true},
        {root + "/Prog", backslashed, true},
        // The file is found without regard to the case of the path.
        {root + "/Prog", root + "/viewer", true},
        {root + "/Prog", root + "/Empty", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.exe + " | " + c.preview);
        QELENV env;
        env.put(("VTLEXE=" + c.exe).c_str());
        env.put(("VTLPREVIEWPATH=" + c.preview).c_str());
        EXPECT_EQ(preview_installed(env), c.installed);
    }
}

TEST(LocaleCase, UpperCasesByTheCurrentLocale) {
    std::string text = "abc-\xE4z";
    str_toupper(text);
    EXPECT_EQ(text, "ABC-\xE4Z") << "the C locale knows no accented letters";
    testsupport::ThreadLocale latin1("de_DE.iso88591");
    if (!latin1.ok())
        GTEST_SKIP() << "de_DE.iso88591 is not installed";
    str_toupper(text);
    EXPECT_EQ(text, "ABC-\xC4Z");
}

} // namespace
