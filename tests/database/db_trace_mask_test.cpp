#include "database/db_trace_mask.h"

#include <gtest/gtest.h>

namespace {

TEST(DBTraceMask, PasswordValuesOfStatementsAreMasked) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"UPDATE VTL_USER SET PASSWORD='CCRYab12' WHERE USERID='demo'",
         "UPDATE VTL_USER SET PASSWORD=*** WHERE USERID='demo'"},
        // The value as read, which the update's condition compares, and a value with quotes.
        {"UPDATE VTL_USER SET NAME='n',password = 'it''s' WHERE  PASSWORD='CCRYold' AND "
         "QELKEY=4711.00000",
         "UPDATE VTL_USER SET NAME='n',password = *** WHERE  PASSWORD=*** AND QELKEY=4711.00000"},
        {"UPDATE T SET DBPASSWORD='a'+CHAR(13)+CHAR(10)+'b', [Old_Password]=N'x', "
         "dbo.T.PASSWORD<>'y' WHERE (T.PASSWORD='z')",
         "UPDATE T SET DBPASSWORD=***, [Old_Password]=***, dbo.T.PASSWORD<>*** WHERE "
         "(T.PASSWORD=***)"},
        {"UPDATE VTL_USER SET PASSWORD=NULL WHERE PASSWORD IS NULL",
         "UPDATE VTL_USER SET PASSWORD=NULL WHERE PASSWORD IS NULL"},
        {"INSERT INTO VTL_USER (QELKEY,USERID,PASSWORD,NAME) VALUES  (1.00000,'u','CCRY,x','n')",
         "INSERT INTO VTL_USER (QELKEY,USERID,PASSWORD,NAME) VALUES  (1.00000,'u',***,'n')"},
        {"insert into T (PASSWORD, X) values (TO_DATE('1','2'), 'p'), (NULL, 'q')",
         "insert into T (PASSWORD, X) values (***, 'p'), (NULL, 'q')"},
        // A staged statement: the record's statement quoted inside a literal.
        {"insert into DML_TEMP values ('UPDATE VTL_USER SET PASSWORD=''CCRYnew'' WHERE  "
         "PASSWORD=''CCRYold'' AND USERID=''O''''Brien'';',7,3,'VTL_USER','QELKEY=1');",
         "insert into DML_TEMP values ('UPDATE VTL_USER SET PASSWORD=*** WHERE  PASSWORD=*** AND "
         "USERID=''O''''Brien'';',7,3,'VTL_USER','QELKEY=1');"},
        // Nothing else changes.
        {"SELECT PASSWORD, NAME FROM VTL_USER WHERE USERID='x'",
         "SELECT PASSWORD, NAME FROM VTL_USER WHERE USERID='x'"},
        {"UPDATE T SET NAME='PASSWORD' WHERE N=1", "UPDATE T SET NAME='PASSWORD' WHERE N=1"},
        // A connect string held in a text names its password too.
        {"INSERT INTO T (A,B) VALUES ('Provider=x;Password=p;User ID=u','b')",
         "INSERT INTO T (A,B) VALUES ('Provider=x;Password=***;User ID=u','b')"},
        {"sp_password '',''", "sp_password '',''"},
        {"UPDATE T SET PASSWORD='unterminated", "UPDATE T SET PASSWORD=***"},
        {"PASSWORD=", "PASSWORD="},
        {"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(database::MaskPasswordValues(c.text), c.want);
    }
}

TEST(DBTraceMask, PasswordColumnsAreNamedSo) {
    EXPECT_TRUE(database::IsPasswordColumn("PASSWORD"));
    EXPECT_TRUE(database::IsPasswordColumn("dbPassword"));
    EXPECT_TRUE(database::IsPasswordColumn("[VTL_USER].[PASSWORD]"));
    EXPECT_FALSE(database::IsPasswordColumn("CHANGE_PWD"));
    EXPECT_FALSE(database::IsPasswordColumn("PASS"));
}

} // namespace
