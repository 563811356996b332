// The connect string of an ini that names its database relative to its own folder ("./"): read
// from wherever the ini is named, the Data Source is that folder in full, without "./" steps and
// without a last "/"; a Data Source named otherwise is taken as written.
#include "base/ini_file.h"
#include "database/ini_connect_string.h"
#include "platform/ado/connect_string.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(IniConnectString, ADataSourceInTheInisFolderIsThatFolderInFull) {
    const std::string here = fs::current_path().string();
    fs::create_directories("sub");
    struct Case {
        std::string ini;    // the ini's name as it is read
        std::string source; // its Data Source
        std::string want;   // the Data Source the connection opens
    } const kCases[] = {
        {"sub/vantrel.ini", "./", here + "/sub"},
        {"./sub/vantrel.ini", "./", here + "/sub"},
        {"././sub/vantrel.ini", "./VANTREL", here + "/sub/VANTREL"},
        {"vantrel.ini", "./", here},
        {here + "/sub/vantrel.ini", "./", here + "/sub"},
        {here + "/sub/vantrel.ini", "./srv/", here + "/sub/srv"},
        {"sub/vantrel.ini", "/elsewhere/srv", "/elsewhere/srv"},
        {"sub/vantrel.ini", "srv", "srv"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ini + " naming " + c.source);
        testsupport::WriteFile(c.ini, "[CONNECT]\nCONNECTSTRING=Provider=SQLOLEDB;Data Source=" +
                                          c.source + ";Initial Catalog=VANTREL\n");
        IniFile ini(c.ini.c_str(), 1);
        const std::string read = database::IniConnectString(ini, "CONNECT").value_or("(none)");
        const platform::ado::ConnectString parts(read);
        const std::string* source = parts.Get(platform::ado::ConnectKey::DataSource);
        ASSERT_NE(source, nullptr) << read;
        EXPECT_EQ(*source, c.want) << read;
        EXPECT_NE(read.find("Initial Catalog=VANTREL"), std::string::npos) << read;
    }
}

} // namespace
