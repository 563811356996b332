#include "platform/dbserver/mssql_translator.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_tokenizer.h"

#include <gtest/gtest.h>

namespace {

using platform::dbserver::ErrorKind;
using platform::dbserver::ServerError;
using platform::dbserver::TranslateMSSqlStatement;

TEST(MSSqlTranslator, TranslatesWhatSQLiteReadsOtherwise) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case kCases[] = {
        {"select id from sysobjects where id = object_id(N'[QELKEY]') and "
         "OBJECTPROPERTY(id, N'IsUserTable') = 1",
         "select id from sysobjects where id = object_id('[QELKEY]') and "
         "OBJECTPROPERTY(id, 'IsUserTable') = 1"},
        {"select @@SPID", "select spid()"},
        {"SELECT * FROM dbo.T WHERE A = N'x''y'", "SELECT * FROM T WHERE A = 'x''y'"},
        {"SELECT [a b], [x]]y] FROM [dbo].[T]", "SELECT \"a b\", \"x]y\" FROM \"T\""},
        {"SELECT dbo.T.A FROM dbo . T", "SELECT T.A FROM T"},
        {"SELECT t.A FROM T t", "SELECT t.A FROM T t"},
        {"SELECT 'dbo.T', \"dbo\" FROM T -- note\n", "SELECT 'dbo.T', \"dbo\" FROM T  \n"},
        {"SELECT 1 /* a /* nested */ comment */ + 2", "SELECT 1   + 2"},
        {"UPDATE T SET A = ? WHERE B = ?", "UPDATE T SET A = ? WHERE B = ?"},
        {"SELECT N'ü' FROM T", "SELECT 'ü' FROM T"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TranslateMSSqlStatement(c.in), c.want);
    }
}

TEST(MSSqlTranslator, RefusesWhatItCannotTranslateNamingIt) {
    struct Case {
        const char* in;
        const char* named;
    };
    const Case kCases[] = {
        {"SELECT TOP 5 * FROM T", "TOP"},
        {"EXEC p 1", "EXEC"},
        {"execute p", "EXEC"},
        {"SELECT * FROM T OPTION(FAST 5000)", "OPTION"},
        {"SELECT ISNULL(A, 0) FROM T", "ISNULL"},
        {"SELECT @@IDENTITY", "@@IDENTITY"},
        {"SELECT * FROM otherdb.dbo.T", "otherdb.dbo.T"},
        {"SELECT * FROM srv.db.dbo.T", "srv.db.dbo.T"},
        {"SELECT * FROM db..T", "db..T"},
        {"SELECT 'a' + 'b'", "'+'"},
        {"SELECT A + CHAR(13) FROM T", "'+'"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        try {
            TranslateMSSqlStatement(c.in);
            ADD_FAILURE() << "translated";
        } catch (const ServerError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::NotSupported);
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

TEST(MSSqlTranslator, UnclosedQuotesAreSyntaxErrors) {
    for (const char* text : {"SELECT 'abc", "SELECT [abc", "SELECT \"a", "SELECT /* x"}) {
        SCOPED_TRACE(text);
        try {
            TranslateMSSqlStatement(text);
            ADD_FAILURE() << "translated";
        } catch (const ServerError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Syntax);
        }
    }
}

} // namespace
