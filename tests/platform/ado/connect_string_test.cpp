#include "platform/ado/ado_error.h"
#include "platform/ado/connect_string.h"

#include <gtest/gtest.h>

namespace {

using platform::ado::ConnectKey;
using platform::ado::ConnectString;

TEST(ConnectString, ReadsTheKeysUnderEveryNameAndIgnoresOthers) {
    struct Case {
        const char* text;
        ConnectKey key;
        const char* want;
    };
    const Case kCases[] = {
        {"Provider=SQLOLEDB.1;Server=srv", ConnectKey::DataSource, "srv"},
        {"data source = srv ; initial catalog=DB", ConnectKey::InitialCatalog, "DB"},
        {"Database=DB", ConnectKey::InitialCatalog, "DB"},
        {"UID=u;PWD=p", ConnectKey::UserId, "u"},
        {"UID=u;PWD=p", ConnectKey::Password, "p"},
        {"User ID=a;User ID=b", ConnectKey::UserId, "b"},
        {"Password=\"a;b=c\"", ConnectKey::Password, "a;b=c"},
        {"Password='it''s'", ConnectKey::Password, "it's"},
        {"Password=\"say \"\"hi\"\"\"", ConnectKey::Password, "say \"hi\""},
        {"Network Library=dbmssocn;Address=host;Foo", ConnectKey::DataSource, "host"},
        {"App=client;WSID=pc", ConnectKey::ApplicationName, "client"},
        {"DataTypeCompatibility=80", ConnectKey::DataTypeCompatibility, "80"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const ConnectString parts(c.text);
        ASSERT_NE(parts.Get(c.key), nullptr);
        EXPECT_EQ(*parts.Get(c.key), c.want);
    }
}

TEST(ConnectString, FormatsOneValuePerKeyAndReadsItsOwnFormBack) {
    const ConnectString parts("Provider=SQLOLEDB;Data Source=/srv/a b;Initial Catalog=DB;"
                              "User ID=u;Password=x;y \"z\";Persist Security Info=False;"
                              "Persist Security Info=True;Password=x;y");
    EXPECT_TRUE(parts.PersistsSecurityInfo());
    const std::string text = parts.Format(true);
    EXPECT_EQ(text, "Provider=SQLOLEDB;Persist Security Info=True;User ID=u;Password=x;"
                    "Initial Catalog=DB;Data Source=/srv/a b");
    EXPECT_EQ(ConnectString(text).Format(true), text);
    EXPECT_EQ(parts.Format(false).find("Password"), std::string::npos);

    ConnectString quoted;
    quoted.Set(ConnectKey::Password, " a;'b\"");
    EXPECT_EQ(*ConnectString(quoted.Format(true)).Get(ConnectKey::Password), " a;'b\"");
}

TEST(ConnectString, AnUnclosedQuoteIsRefusedWithoutRepeatingTheText) {
    try {
        ConnectString("User ID=u;Password=\"secret");
        ADD_FAILURE() << "parsed";
    } catch (const platform::ado::AdoError& error) {
        EXPECT_EQ(error.code(), adErrInvalidArgument);
        EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
    }
}

} // namespace
