/*
 * Feeds SQL Server statements to TranslateMSSqlStatement and compares the SQL it returns with the
 * text expected for SQLite; no statement is run against a database. The macros spell out the
 * constraints and triggers that a translated CREATE TABLE carries, so the long expected texts can
 * be put together from adjacent string literals. The remaining tests cover the refusals, thrown as
 * ServerError with a kind, a message and a native number, and the list of views that a text
 * creates or drops. The tests share no state and can run in any order.
 */
#include "platform/dbserver/mssql_translator.h"
#include "platform/dbserver/server_error.h"

#include <gtest/gtest.h>

namespace {

using platform::dbserver::ErrorKind;
using platform::dbserver::ServerError;
using platform::dbserver::TranslateMSSqlStatement;

// The error the translation of a text fails with (a test failure when it translates).
ServerError TranslationFailure(const char* text) {
    try {
        TranslateMSSqlStatement(text);
    } catch (const ServerError& error) {
        return error;
    }
    // ADD_FAILURE does not leave the function, so a value still has to be returned. Kind Other and
    // native -1 match no case of the caller, whose own checks then fail as well.
    ADD_FAILURE() << "translated";
    return ServerError(ErrorKind::Other, "none", -1);
}

// The checks of the int column c: its range, and no text.
#define INT_CHECKS(c)                                                                              \
    " CONSTRAINT vtl_int_fits CHECK (CASE typeof(" c ") WHEN 'integer' THEN " c                    \
    " BETWEEN -2147483648 AND 2147483647 WHEN 'real' THEN " c " > -2147483649 AND " c              \
    " < 2147483648 ELSE 1 END) CONSTRAINT vtl_int_number CHECK (typeof(" c ") <> 'text')"

// The triggers that cut the fraction off the numbers of the int column c of T.
#define INT_DIGITS_BODY(c)                                                                         \
    " FOR EACH ROW WHEN typeof(NEW." c ") = 'real' AND NEW." c " <> CAST(NEW." c                   \
    " AS INTEGER) BEGIN UPDATE T SET " c " = CAST(" c " AS INTEGER) WHERE rowid = NEW.rowid; END"
// The leading ";" makes each trigger a further statement after the CREATE TABLE. The range check
// admits reals up to just below 2147483648 because these triggers cut them afterwards:
// 2147483647.5 passes the check and ends as 2147483647. The UPDATE inside the trigger stores a
// whole number, for which the WHEN no longer holds, so the cutting does not repeat.
#define INT_DIGITS(c)                                                                              \
    ";CREATE TRIGGER \"vtl_digits_T." c                                                            \
    "_i\" AFTER INSERT ON T" INT_DIGITS_BODY(c) ";CREATE TRIGGER \"vtl_digits_T." c                \
                                                "_u\" AFTER UPDATE OF " c                          \
                                                " ON T" INT_DIGITS_BODY(c)

// The triggers of kind of T that keep column c to its type where when holds: kept is its new
// value.
#define KEEPING_BODY(c, when, kept)                                                                \
    " FOR EACH ROW WHEN " when " BEGIN UPDATE T SET " c " = " kept " WHERE rowid = NEW.rowid; END"
// The condition when has to name the column through NEW, while kept uses the bare name, since it
// is evaluated inside the UPDATE of the row. With PADDING("E", "2") a stored 'a' has length 1 < 2,
// and printf('%*s', 2 - 1, '') adds one blank, giving 'a '.
#define KEEPING_OF(kind, c, when, kept)                                                            \
    ";CREATE TRIGGER \"vtl_" kind "_T." c                                                          \
    "_i\" AFTER INSERT ON T" KEEPING_BODY(c, when, kept) ";CREATE TRIGGER \"vtl_" kind "_T." c     \
                                                         "_u\" AFTER UPDATE OF " c                 \
                                                         " ON T" KEEPING_BODY(c, when, kept)
// Datetime triggers carry the same "digits" prefix as those of int columns. The names stay
// distinct because they also hold the column, which has only one type.
#define KEEPING(c, when, kept) KEEPING_OF("digits", c, when, kept)
// The triggers that pad a text of the char(n) column c of T with blanks, and that keep the
// datetime column c as the server converts a value to it.
#define PADDING(c, n)                                                                              \
    KEEPING_OF("padding", c, "length(NEW." c ") < " n,                                             \
               c " || printf('%*s', " n " - length(" c "), '')")
// NULL is left alone by the first condition. IS NOT, unlike <>, gives true or false even when one
// side is NULL, so the WHEN is never unknown.
#define DATETIME(c)                                                                                \
    KEEPING(c, "NEW." c " IS NOT NULL AND NEW." c " IS NOT vtl_datetime_stored(NEW." c ", 0)",     \
            "vtl_datetime_stored(" c ", 0)")

// The comparison is exact, so blanks and letter case count: GETDATE() and getdate() both keep the
// spelling of the input. A comment turns into one blank, which is why three blanks stand between 1
// and + in the nested comment case.
TEST(MSSqlTranslator, TranslatesWhatSQLiteReadsOtherwise) {
    struct Case {
        const char* in;
        const char* want;
    };
    // A literal compared with a column becomes vtl_typed_literal with the table and column names,
    // while a comparison of computed texts gets COLLATE NOCASE. The last argument of vtl_date_add
    // is the sign: 1 for +, -1 for -. Parentheses in "(A & 4) + 1" keep the left-to-right order,
    // as SQLite binds + tighter than &: for A = 6 the server gives 4 + 1 = 5, but 6 & 5 would give
    // 4. Triggers follow the closing parenthesis of the table in column order.
    const Case kCases[] = {
        {"select id from sysobjects where id = object_id(N'[QELKEY]') and "
         "OBJECTPROPERTY(id, N'IsUserTable') = 1",
         "select id from sysobjects where id = object_id('[QELKEY]') and "
         "OBJECTPROPERTY(id, 'IsUserTable') = 1"},
        {"select @@SPID", "select spid()"},
        {"SELECT * FROM dbo.T WHERE A = N'x''y'",
         "SELECT * FROM T WHERE A = vtl_typed_literal('x''y', 'T', 'A')"},
        {"SELECT [a b], [x]]y] FROM [dbo].[T]", "SELECT \"a b\", \"x]y\" FROM \"T\""},
        {"SELECT dbo.T.A FROM dbo . T", "SELECT T.A FROM T"},
        {"SELECT t.A, t.* FROM T t", "SELECT t.A, t.* FROM T t"},
        {"SELECT 'dbo.T', \"dbo\" FROM T -- note\n", "SELECT 'dbo.T', \"dbo\" FROM T  \n"},
        {"SELECT 1 /* a /* nested */ comment */ + 2", "SELECT 1   + 2"},
        {"UPDATE T SET A = ? WHERE B = ?", "UPDATE T SET A = ? WHERE B = ?"},
        // Texts that are no column compare under the default collation.
        {"SELECT * FROM T WHERE UPPER(A) = UPPER(?) OR UPPER(A) + 'x' IN (?)",
         "SELECT * FROM T WHERE UPPER(A) = UPPER(?) COLLATE NOCASE OR (UPPER(A) || 'x') COLLATE "
         "NOCASE IN (?)"},
        {"SELECT N'ü' FROM T", "SELECT 'ü' FROM T"},
        // Functions SQLite lacks or reads otherwise.
        {"SELECT ISNULL(A, 0) FROM T", "SELECT ifnull(A, 0) FROM T"},
        {"DELETE from DML_LOG where DATEDIFF(mi,CREATE_DATE,GETDATE()) > 30",
         "DELETE from DML_LOG where datediff('mi',CREATE_DATE,GETDATE()) > 30"},
        {"= cast(convert(char(8),getdate(),112)as datetime)",
         "= vtl_datetime(vtl_convert('char(8)',getdate(),112))"},
        {"= cast(cast(convert(char(8),getdate(),112) as datetime)-'19000102' as datetime)",
         "= vtl_datetime(vtl_date_add(vtl_datetime(vtl_convert('char(8)',getdate(),112)), "
         "'19000102', -1))"},
        {"SELECT cast(ctext as nvarchar(4000)) FROM syscomments",
         "SELECT vtl_convert('nvarchar(4000)',ctext) FROM syscomments"},
        {"SELECT CURRENT_TIMESTAMP", "SELECT getdate()"},
        {"SELECT NCHAR(8364)", "SELECT char(8364)"},
        // Query hints that SQLite does not need.
        {"SELECT * FROM T OPTION(FAST 5000)", "SELECT * FROM T "},
        {"select count(*) from master.dbo.sysprocesses where hostname != HOST_NAME()",
         "select count(*) from sysprocesses where hostname != HOST_NAME()"},
        // + and -: texts join, numbers add, the rest is decided when the values are known.
        {"SELECT 'abc'+CHAR(13)+CHAR(10)+'def'", "SELECT 'abc' || '\r' || '\n' || 'def'"},
        {"SELECT 'a' + CHAR(0) + CHAR(300)", "SELECT 'a' || vtl_char(0) || NULL"},
        {"SELECT 'a' + (N'b' + 'c')", "SELECT 'a' || ('b' || 'c')"},
        {"SELECT 1 + 2 - 3", "SELECT 1 + 2 - 3"},
        {"SELECT A + 1, A - B FROM T", "SELECT vtl_add(A, 1), vtl_subtract(A, B) FROM T"},
        {"SELECT 'x' + A * 2 FROM T", "SELECT vtl_add('x', A * 2) FROM T"},
        {"SELECT -A + 1 FROM T", "SELECT vtl_add(-A, 1) FROM T"},
        {"SELECT GETDATE() + 1", "SELECT vtl_date_add(GETDATE(), 1, 1)"},
        // &, | and ^ stand among + and - as the server evaluates them, left to right; the engine
        // has no ^.
        {"SELECT A FROM T WHERE (RIGHTS & 4) = 4", "SELECT A FROM T WHERE (RIGHTS & 4) = 4"},
        {"SELECT A & 4 + 1 FROM T", "SELECT (A & 4) + 1 FROM T"},
        {"SELECT A ^ 1 FROM T", "SELECT vtl_bit_xor(A, 1) FROM T"},
        {"SELECT A FROM T e WHERE (CAST(e.RIGHTS AS int) % 256 ) >= 128",
         "SELECT A FROM T e WHERE (vtl_convert('int',e.RIGHTS) % 256 ) >= 128"},
        // Character columns compare as under the server's default collation.
        {"CREATE TABLE T (A varchar(20) NOT NULL, B int, [C D] nvarchar(5), E char(2) COLLATE "
         "BINARY, PRIMARY KEY (A))",
         "CREATE TABLE T (A varchar(20) COLLATE NOCASE NOT NULL CONSTRAINT vtl_text_fits CHECK "
         "(length(A) <= 20), B int" INT_CHECKS(
             "B") ", \"C D\" nvarchar(5) COLLATE NOCASE CONSTRAINT vtl_text_fits "
                  "CHECK (length(\"C D\") <= 5), E char(2) COLLATE BINARY CONSTRAINT vtl_text_fits "
                  "CHECK "
                  "(length(E) <= 2), PRIMARY KEY (A))" INT_DIGITS("B") PADDING("E", "2")},
        {"CREATE TABLE T (D datetime DEFAULT GETDATE(), N int DEFAULT -1, S char(1) DEFAULT "
         "('x'))",
         "CREATE TABLE T (D datetime DEFAULT (GETDATE()), N int "
         "DEFAULT (-1)" INT_CHECKS("N") ", S char(1) COLLATE "
                                        "NOCASE DEFAULT ('x') CONSTRAINT vtl_text_fits CHECK "
                                        "(length(S) <= 1))" DATETIME("D") INT_DIGITS("N")
                                            PADDING("S", "1")},
        // Names with doubled quotes and brackets stay one name or one literal.
        {"SELECT [a]];DROP TABLE T;--] FROM T WHERE N = 'x'';DROP TABLE T;--'",
         "SELECT \"a];DROP TABLE T;--\" FROM T WHERE N = vtl_typed_literal('x'';DROP TABLE "
         "T;--', 'T', 'N')"},
    };
    // A mismatch does not stop the loop, so one run reports every differing text. A ServerError is
    // not caught here and ends the test at its case.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TranslateMSSqlStatement(c.in).sql, c.want);
    }
}

TEST(MSSqlTranslator, RefusesWhatItCannotTranslateNamingIt) {
    struct Case {
        const char* in;
        // Searched for with case in the message. "execute p" must be reported as EXEC, so echoing
        // the input would not be enough.
        const char* named;
    };
    // Several cases are near neighbours of texts that the first test accepts: OPTION(FAST 5000) is
    // dropped but MAXDOP is refused, @@SPID translates but @@ROWCOUNT does not, master.dbo is
    // accepted before sysprocesses but not before sysobjects, and DATEDIFF takes a bare mi but not
    // a quoted one.
    const Case kCases[] = {
        {"SELECT DISTINCT TOP 5 WITH TIES * FROM T ORDER BY A", "WITH TIES"},
        {"EXEC p 1", "EXEC"},
        {"execute p", "EXEC"},
        {"SELECT * FROM T OPTION(MAXDOP 1)", "OPTION(MAXDOP 1)"},
        {"SELECT @@ROWCOUNT", "@@ROWCOUNT"},
        {"SELECT * FROM otherdb.dbo.T", "otherdb.dbo.T"},
        {"SELECT * FROM srv.db.dbo.T", "srv.db.dbo.T"},
        {"SELECT * FROM db..T", "db..T"},
        {"SELECT * FROM master.dbo.sysobjects", "master.dbo.sysobjects"},
        {"SELECT DATEDIFF('mi', A, B) FROM T", "DATEDIFF"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        try {
            TranslateMSSqlStatement(c.in);
            // Without this line a text that translates would skip the catch block and its checks,
            // and the case would pass.
            ADD_FAILURE() << "translated";
        } catch (const ServerError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::NotSupported);
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

// Only the kind is checked here; the messages and native numbers are the subject of the next test.
TEST(MSSqlTranslator, UnclosedQuotesAndParenthesesAreSyntaxErrors) {
    for (const char* text :
         {"SELECT 'abc", "SELECT [abc", "SELECT \"a", "SELECT /* x", "SELECT (1", "SELECT 1)"}) {
        SCOPED_TRACE(text);
        try {
            TranslateMSSqlStatement(text);
            ADD_FAILURE() << "translated";
        } catch (const ServerError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::Syntax);
        }
    }
}

// An unterminated string, name or comment anywhere in the text is the error, also behind a stray
// ")"; then a stray ")", then an unclosed "(".
TEST(MSSqlTranslator, UnbalancedTextsNameTheirFault) {
    struct Case {
        const char* in;
        const char* message;
        // The unterminated string, name and comment cases expect 0, the parenthesis cases 102.
        int native;
    };
    // In "SELECT 1) WHERE A = 'abc" the parenthesis comes first, yet the open quote is reported.
    // "SELECT 1) + (2" has one parenthesis of each sort, so comparing their counts would find
    // nothing wrong; the order matters, and the stray ")" is named before the unclosed "(".
    const Case kCases[] = {
        {"SELECT 1) WHERE A = 'abc", "Unclosed quotation mark in the statement.", 0},
        {"SELECT (1 WHERE A = N'abc", "Unclosed quotation mark in the statement.", 0},
        {"SELECT 1) WHERE [abc", "Unclosed bracketed name in the statement.", 0},
        {"SELECT (1)) /* x", "Unclosed comment in the statement.", 0},
        {"SELECT 1) + (2", "Incorrect syntax near ')'.", 102},
        {"SELECT ((1) + 2", "Incorrect syntax near '('.", 102},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        const ServerError error = TranslationFailure(c.in);
        EXPECT_EQ(error.kind(), ErrorKind::Syntax);
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
        // addresses.
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_EQ(error.native(), c.native);
    }
}

TEST(MSSqlTranslator, NotesTheViewsATextCreatesAndDrops) {
    // One text holds a CREATE VIEW and a DROP VIEW of two names, so it has to yield three entries,
    // in the order of the text.
    const auto created = TranslateMSSqlStatement(
        "  CREATE VIEW dbo.[V X] AS SELECT 'a' + 'b' AS AB -- mine\n ; DROP VIEW V1, dbo.V2");
    EXPECT_EQ(created.sql,
              "  CREATE VIEW \"V X\" AS SELECT 'a' || 'b' AS AB  \n ; DROP VIEW V1, V2");
    // ASSERT rather than EXPECT, because the lines below index the entries and must not run when
    // there are fewer than three.
    ASSERT_EQ(created.view_texts.size(), 3u);
    EXPECT_EQ(created.view_texts[0].view, "V X");
    // The noted text is the original one, with its brackets, owner and +, not the translated SQL.
    // The blanks before CREATE and the comment after AB are left out.
    EXPECT_EQ(created.view_texts[0].text, "CREATE VIEW dbo.[V X] AS SELECT 'a' + 'b' AS AB");
    EXPECT_EQ(created.view_texts[1].view, "V1");
    // A dropped view is told from a created one by its empty text.
    EXPECT_EQ(created.view_texts[1].text, "");
    EXPECT_EQ(created.view_texts[2].view, "V2");
    EXPECT_TRUE(TranslateMSSqlStatement("SELECT 1").view_texts.empty());
}

} // namespace
