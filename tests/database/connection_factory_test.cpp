/*
 * Checks how the connection factory turns a connect string, or the name of the default connection,
 * into a connection entry. The text decides the provider kind, and the kind goes with the class of
 * the entry: 1 with the Oracle class, 2 and 3 with the MS SQL one. For the default name the string
 * is taken from the session's ini file; without it there is no entry, only a line in the error
 * log.
 */
#include "database/connection_factory.h"

#include "base/ini_file.h"
#include "database/mssql_connection.h"
#include "database/oracle_connection.h"
#include "session/vantrel_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(ConnectionFactory, ProviderKinds) {
    struct Case {
        const char* text;
        int kind;
    };
    // The provider may stand alone or anywhere in the string, in either letter case, with spaces
    // around the equals sign or a version suffix. An unknown, absent or empty provider counts as
    // 2.
    const Case kCases[] = {
        {"MSDAORA", 1},
        {"oraoledb.oracle", 1},
        {"SQLOLEDB", 2},
        {"sqlncli", 3},
        {"Provider=SQLNCLI.1;Data Source=srv;Initial Catalog=db", 3},
        {"Provider = OraOLEDB.Oracle.1;Data Source=orcl", 1},
        {"Data Source=srv;provider=msdaora;User ID=u", 1},
        {"Provider=SQLOLEDB.1;Data Source=srv", 2},
        {"Provider=Other;Data Source=srv", 2},
        {"Server=SRV;Database=DB", 2},
        {"", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CConnectionFactory::GetProviderKind(c.text), c.kind);
    }
}

TEST(ConnectionFactory, OneFactoryPerProcess) {
    EXPECT_EQ(&CConnectionFactory::GetInstance(), &CConnectionFactory::GetInstance());
}

TEST(ConnectionFactory, DefaultConnectionComesFromTheIniInAnyLetterCase) {
    // SQLNCLI is kind 3, so the result cannot be mistaken for the fallback kind 2.
    WriteFile("vantrel.ini", "[CONNECT]\nCONNECTSTRING=Provider=SQLNCLI;Data Source=srv\n");
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetIniFile(std::make_unique<IniFile>("vantrel.ini", 1));
    for (const char* name : {"QELDefaultConnection", "qeldefaultconnection"}) {
        SCOPED_TRACE(name);
        const auto entry = CConnectionFactory::GetInstance().CreateConnection(session.p, name);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(dynamic_cast<CMSSqlConnection*>(entry.get()), nullptr);
        EXPECT_EQ(entry->GetProviderKind(), 3);
        EXPECT_EQ(entry->GetConnectString().Length(), 0u) << "the caller stores the string";
    }
}

TEST(ConnectionFactory, NoEntryWithoutConnectStringDialectByProvider) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    // This session was given no ini file, so the default name leads to no connect string.
    EXPECT_EQ(CConnectionFactory::GetInstance().CreateConnection(session.p, "QELDefaultConnection"),
              nullptr);
    EXPECT_NE(
        ReadFile("errlog.err")
            .find("(02000)Attribute CONNECTSTRING in Section CONNECT (vantrel.ini) not found"),
        std::string::npos);

    // Text other than the default name is itself the connect string, so these work without an ini
    // file.
    for (const char* oracle : {"Provider=OraOLEDB.Oracle;User ID=scott;Password=tiger",
                               "Provider=MSDAORA;Data Source=orcl"}) {
        SCOPED_TRACE(oracle);
        const auto entry = CConnectionFactory::GetInstance().CreateConnection(session.p, oracle);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetProviderKind(), 1);
        EXPECT_NE(dynamic_cast<COracleConnection*>(entry.get()), nullptr);
    }
    // Checked after the loop, since the first string there carries this password.
    EXPECT_EQ(ReadFile("errlog.err").find("tiger"), std::string::npos) << "no password in the log";

    // A complete connect string needs no session, and one that names no provider gets kind 2.
    const auto mssql =
        CConnectionFactory::GetInstance().CreateConnection(nullptr, "Server=a;Database=b");
    ASSERT_NE(mssql, nullptr);
    EXPECT_EQ(mssql->GetProviderKind(), 2);
    EXPECT_NE(dynamic_cast<CMSSqlConnection*>(mssql.get()), nullptr);
}

} // namespace
