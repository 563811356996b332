// The table of the forms each personality serves, walked: every row has a case that answers as
// its server does (and a refusal where the row names one), so a row added without a case fails;
// every form refused on purpose is refused, and what the engine alone would take is refused too.
#include "server_test_support.h"

#include "platform/dbserver/mssql_translator.h"
#include "platform/dbserver/served_forms.h"
#include "support/scoped_variable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace servertest;

// M, R and B are masks that say which personalities a row of kEngineForms is for; Refuse tests
// them with IsOfDialect.
constexpr unsigned M = kMSSqlForm;
constexpr unsigned R = kOracleForm;
constexpr unsigned B = kBothForms;

// One step of Walk: the statements prepare, the query gives the value to compare. All cases of a
// dialect share one connection and its data, so a case may use what an earlier one made and must
// not disturb what a later one counts.
struct Case {
    // Matched by its text against ServedForm::form, so it must be spelled just as the row is.
    // Several cases may name the same row.
    const char* form; // the row of the table the case stands for
    // Run one by one on the shared connection before the query. When query is null the list needs
    // at least one entry, as its last one is then the text expected to be refused.
    std::vector<const char*> statements;
    // Null only in refused cases where a statement is itself the point, such as the UPDATE that
    // sets ID from a subquery of two rows.
    const char* query;
    const char* answer; // nullptr: the query (or the last statement) is refused
};

// Run in order on a table T of two rows (ID 1 'a' 2.50 2023-01-01; ID 2 'b' NULL NULL) and an
// empty W: the rows that change them come last.
const std::vector<Case> kMSSqlCases = {
    {"WHERE", {}, "SELECT COUNT(*) FROM T WHERE N IS NULL", "1"},
    {"GROUP BY", {}, "SELECT COUNT(*) FROM (SELECT V FROM T GROUP BY V) g", "2"},
    {"HAVING", {}, "SELECT COUNT(*) FROM (SELECT V FROM T GROUP BY V HAVING COUNT(*) > 1) g", "0"},
    {"ORDER BY", {}, "SELECT ID FROM T ORDER BY N", "2"},
    {"DISTINCT", {}, "SELECT COUNT(*) FROM (SELECT DISTINCT V FROM T) d", "2"},
    {"INNER JOIN", {}, "SELECT COUNT(*) FROM T a INNER JOIN T b ON a.ID = b.ID", "2"},
    {"LEFT OUTER JOIN",
     {},
     "SELECT COUNT(b.ID) FROM T a LEFT OUTER JOIN T b ON b.ID = a.ID + 1",
     "1"},
    {"UNION", {}, "SELECT COUNT(*) FROM (SELECT V FROM T UNION SELECT V FROM T) u", "2"},
    {"UNION ALL", {}, "SELECT COUNT(*) FROM (SELECT V FROM T UNION ALL SELECT V FROM T) u", "4"},
    {"scalar subquery", {}, "SELECT (SELECT V FROM T WHERE ID = 1)", "a"},
    {"scalar subquery", {}, "SELECT (SELECT V FROM T)", nullptr},
    {"IN (subquery)",
     {},
     "SELECT COUNT(*) FROM T WHERE ID IN (SELECT ID FROM T WHERE V = 'a')",
     "1"},
    {"EXISTS (subquery)",
     {},
     "SELECT COUNT(*) FROM T WHERE EXISTS (SELECT 1 FROM T WHERE ID = 2)",
     "2"},
    {"derived table", {}, "SELECT COUNT(*) FROM (SELECT ID FROM T) d", "2"},
    {"TOP n", {}, "SELECT TOP 1 V FROM T ORDER BY ID DESC", "b"},
    {"CASE", {}, "SELECT CASE WHEN ID = 1 THEN 'x' ELSE 'y' END FROM T WHERE ID = 2", "y"},
    {"name = value in a select list",
     {},
     "SELECT X FROM (SELECT X = ID + 1 FROM T WHERE ID = 1) d",
     "2"},
    {"number + - * / number", {}, "SELECT 7 / 2", "3"},
    {"number + - * / number", {}, "SELECT CASE WHEN 151 * 0.1 = 15.1 THEN 1 ELSE 0 END", "1"},
    {"number % number", {}, "SELECT 7 % 3", "1"},
    {"- number", {}, "SELECT COUNT(*) FROM T WHERE -N = -2.5 AND -ID = -1", "1"},
    {"integer & | integer", {}, "SELECT (6 & 3) + (6 | 3)", "9"},
    {"text + text", {}, "SELECT 'a' + 'b'", "ab"},
    {"text + - * / % number", {}, "SELECT '2' + 3", "5"},
    {"text + - * / % number", {}, "SELECT 7 - '2' * 3", "1"},
    {"text + - * / % number", {}, "SELECT 'x' + 3", nullptr},
    {"datetime + - number", {}, "SELECT COUNT(*) FROM T WHERE D + 1 = '20230102'", "1"},
    {"datetime + - number", {}, "SELECT COUNT(*) FROM T WHERE D - 1 = '20221231'", "1"},
    {"number + datetime", {}, "SELECT COUNT(*) FROM T WHERE 1 + D = '20230102'", "1"},
    {"datetime + - datetime or text",
     {},
     "SELECT COUNT(*) FROM T WHERE D - '19000102' = '20221231'",
     "1"},
    {"= <> < > <= >= of one family", {}, "SELECT COUNT(*) FROM T WHERE V = 'A '", "1"},
    {"= <> < > <= >= text and number", {}, "SELECT COUNT(*) FROM T WHERE ID = '1'", "1"},
    {"= <> < > <= >= text and number", {}, "SELECT COUNT(*) FROM T WHERE V = 1", nullptr},
    {"= <> < > <= >= datetime and number", {}, "SELECT COUNT(*) FROM T WHERE D > 44000", "1"},
    {"= <> < > <= >= datetime and text", {}, "SELECT COUNT(*) FROM T WHERE D < '20230102'", "1"},
    {"= <> < > <= >= datetime and text", {}, "SELECT COUNT(*) FROM T WHERE D < 'x'", nullptr},
    {"LIKE", {}, "SELECT COUNT(*) FROM T WHERE V LIKE 'a%'", "1"},
    {"datetime LIKE text", {}, "SELECT COUNT(*) FROM T WHERE D LIKE 'Jan  1 2023%'", "1"},
    {"IN (list)", {}, "SELECT COUNT(*) FROM T WHERE ID IN (1, 3)", "1"},
    {"BETWEEN", {}, "SELECT COUNT(*) FROM T WHERE ID BETWEEN 1 AND 2", "2"},
    {"IS NULL / IS NOT NULL", {}, "SELECT COUNT(*) FROM T WHERE N IS NOT NULL", "1"},
    {"AND OR NOT", {}, "SELECT COUNT(*) FROM T WHERE ID = 1 AND NOT N IS NULL", "1"},
    {"= <> < > <= >= binary and number", {}, "SELECT COUNT(*) FROM T WHERE ID < 0x0002", "1"},
    {"= <> < > <= >= binary and number", {}, "SELECT COUNT(*) FROM T WHERE N = 0x02", nullptr},
    {"integer ^ integer", {}, "SELECT COUNT(*) FROM T WHERE ID ^ 3 = 2", "1"},
    {"number - datetime", {}, "SELECT COUNT(*) FROM T WHERE 44928 - D = '19000104'", "1"},
    {"text to number", {}, "SELECT CAST('12' AS int) + 1", "13"},
    {"text to number", {}, "SELECT CAST('12' AS integer) + CAST('0.5' AS real)", "12.5"},
    {"text to number", {}, "SELECT CAST('x' AS int)", nullptr},
    {"number to text", {}, "SELECT CAST(12 AS varchar(10)) + 'a'", "12a"},
    {"text to datetime", {}, "SELECT COUNT(*) FROM T WHERE D = CAST('20230101' AS datetime)", "1"},
    {"text to datetime", {}, "SELECT CAST('x' AS datetime)", nullptr},
    {"datetime to text", {}, "SELECT CONVERT(varchar(10), D, 112) FROM T WHERE ID = 1", "20230101"},
    {"number to datetime", {}, "SELECT COUNT(*) FROM T WHERE D = CAST(44925 AS datetime)", "1"},
    {"within one family", {}, "SELECT CAST(N AS int) FROM T WHERE ID = 1", "2"},
    {"text to money or bit",
     {},
     "SELECT CASE WHEN CAST('12' AS money) = 12 THEN 1 ELSE 0 END",
     "1"},
    {"text to money or bit", {}, "SELECT CAST('abc' AS money)", nullptr},
    {"datetime to float, real or an integer type",
     {},
     "SELECT CONVERT(int, D + 0.5) FROM T WHERE ID = 1",
     "44926"},
    {"RIGHT / FULL OUTER JOIN, CROSS JOIN",
     {},
     "SELECT COUNT(*) FROM T a RIGHT OUTER JOIN T b ON b.ID = a.ID + 1",
     "2"},
    {"RIGHT / FULL OUTER JOIN, CROSS JOIN", {}, "SELECT COUNT(*) FROM T a CROSS JOIN T b", "4"},
    {"EXCEPT / INTERSECT",
     {},
     "SELECT COUNT(*) FROM (SELECT ID FROM T EXCEPT SELECT ID FROM T WHERE ID = 1) e",
     "1"},
    {"common table", {}, "WITH C AS (SELECT ID FROM T WHERE ID = 2) SELECT COUNT(*) FROM C", "1"},
    {"CURRENT_TIMESTAMP", {}, "SELECT COUNT(*) FROM T WHERE CURRENT_TIMESTAMP > D", "1"},
    {"constraints",
     {"CREATE TABLE C3 (ID int NOT NULL CONSTRAINT PK3 PRIMARY KEY, V varchar(5) DEFAULT 'd' "
      "CHECK (V <> 'x'), R int, UNIQUE (V), FOREIGN KEY (R) REFERENCES T (ID))",
      "INSERT INTO C3 (ID) VALUES (1)"},
     "SELECT V FROM C3",
     "d"},
    {"COLLATE of a column",
     {"CREATE TABLE C4 (V varchar(10) COLLATE NOCASE)"},
     "SELECT COUNT(*) FROM C4",
     "0"},
    {"SELECT", {}, "SELECT V FROM T WHERE ID = 1", "a"},
    {"INSERT ... VALUES",
     {"INSERT INTO W (ID, V) VALUES (10, 'x')"},
     "SELECT COUNT(*) FROM W WHERE ID = 10",
     "1"},
    {"INSERT ... SELECT",
     {"INSERT INTO W (ID, V) SELECT ID + 20, V FROM T"},
     "SELECT COUNT(*) FROM W WHERE ID > 20",
     "2"},
    {"UPDATE", {"UPDATE W SET V = 'y' WHERE ID = 10"}, "SELECT V FROM W WHERE ID = 10", "y"},
    {"UPDATE", {"UPDATE W SET ID = (SELECT ID FROM T) WHERE ID = 10"}, nullptr, nullptr},
    {"DELETE", {"DELETE FROM W WHERE ID = 10"}, "SELECT COUNT(*) FROM W WHERE ID = 10", "0"},
    {"CREATE TABLE", {"CREATE TABLE C1 (ID int)"}, "SELECT COUNT(*) FROM C1", "0"},
    {"DROP TABLE", {"DROP TABLE C1"}, "SELECT COUNT(*) FROM sysobjects WHERE name = 'C1'", "0"},
    {"ALTER TABLE", {"ALTER TABLE W ADD X int"}, "SELECT COUNT(X) FROM W", "0"},
    {"CREATE INDEX", {"CREATE INDEX IW ON W (V)"}, "SELECT COUNT(*) FROM W WHERE V = 'a'", "1"},
    {"DROP INDEX", {"DROP INDEX W.IW"}, "SELECT COUNT(*) FROM W WHERE V = 'a'", "1"},
    {"CREATE VIEW", {"CREATE VIEW VW AS SELECT ID FROM T"}, "SELECT COUNT(*) FROM VW", "2"},
    {"binary to text",
     {},
     "SELECT CAST(ctext AS varchar(11)) FROM syscomments WHERE id = (SELECT OBJECT_ID('VW'))",
     "CREATE VIEW"},
    {"DROP VIEW", {"DROP VIEW VW"}, "SELECT COUNT(*) FROM sysobjects WHERE name = 'VW'", "0"},
    {"BEGIN TRANSACTION / COMMIT / ROLLBACK",
     {"BEGIN TRANSACTION", "UPDATE T SET V = 'r' WHERE ID = 1", "ROLLBACK"},
     "SELECT V FROM T WHERE ID = 1",
     "a"},
    {"SET", {"SET NOCOUNT ON"}, "SELECT COUNT(*) FROM T", "2"},
    {"SET", {"SET LANGUAGE Deutsch"}, nullptr, nullptr},
    {"SET",
     {"SET DATEFORMAT dmy"},
     "SELECT CONVERT(varchar(8), CAST('01/10/2023' AS datetime), 112)",
     "20231001"},
    {"SET",
     {"SET DATEFORMAT mdy"},
     "SELECT CONVERT(varchar(8), CAST('01/10/2023' AS datetime), 112)",
     "20230110"},
    {"INSERT ... VALUES of several rows",
     {"INSERT INTO W (ID, V) VALUES (30, 'p'), (31, 'q')"},
     "SELECT COUNT(*) FROM W WHERE ID IN (30, 31)",
     "2"},
};

// Some answers differ from the MS SQL ones by the server's rules: NULL sorts last in ascending
// order, so ORDER BY N starts with ID 1; 7 / 2 is 3.5; 2.50 cast to NUMBER(10) rounds to 3 where
// int cuts it to 2. The order of the later cases matters: INSERT ... SELECT puts 21 with 'a' and
// 22 with 'b' into W, which is why the index cases count one 'a'. VW is made with two rows,
// replaced by a view of one and then dropped.
const std::vector<Case> kOracleCases = {
    {"WHERE", {}, "SELECT COUNT(*) FROM T WHERE N IS NULL", "1"},
    {"GROUP BY", {}, "SELECT COUNT(*) FROM (SELECT V FROM T GROUP BY V)", "2"},
    {"HAVING", {}, "SELECT COUNT(*) FROM (SELECT V FROM T GROUP BY V HAVING COUNT(*) > 1)", "0"},
    {"ORDER BY", {}, "SELECT ID FROM T ORDER BY N", "1"},
    {"ORDER BY", {}, "SELECT ID FROM T ORDER BY N NULLS FIRST", "2"},
    {"DISTINCT", {}, "SELECT COUNT(*) FROM (SELECT DISTINCT V FROM T)", "2"},
    {"INNER JOIN", {}, "SELECT COUNT(*) FROM T a INNER JOIN T b ON a.ID = b.ID", "2"},
    {"LEFT OUTER JOIN",
     {},
     "SELECT COUNT(b.ID) FROM T a LEFT OUTER JOIN T b ON b.ID = a.ID + 1",
     "1"},
    {"(+) outer join", {}, "SELECT COUNT(b.ID) FROM T a, T b WHERE b.ID(+) = a.ID + 1", "1"},
    {"UNION", {}, "SELECT COUNT(*) FROM (SELECT V FROM T UNION SELECT V FROM T)", "2"},
    {"UNION ALL", {}, "SELECT COUNT(*) FROM (SELECT V FROM T UNION ALL SELECT V FROM T)", "4"},
    {"scalar subquery", {}, "SELECT (SELECT V FROM T WHERE ID = 1) FROM DUAL", "a"},
    {"scalar subquery", {}, "SELECT (SELECT V FROM T) FROM DUAL", nullptr},
    {"IN (subquery)",
     {},
     "SELECT COUNT(*) FROM T WHERE ID IN (SELECT ID FROM T WHERE V = 'a')",
     "1"},
    {"EXISTS (subquery)",
     {},
     "SELECT COUNT(*) FROM T WHERE EXISTS (SELECT 1 FROM T WHERE ID = 2)",
     "2"},
    {"derived table", {}, "SELECT COUNT(*) FROM (SELECT ID FROM T)", "2"},
    {"ROWNUM", {}, "SELECT ID FROM T WHERE ROWNUM <= 1", "1"},
    {"CASE", {}, "SELECT CASE WHEN ID = 1 THEN 'x' ELSE 'y' END FROM T WHERE ID = 2", "y"},
    {"CASE", {}, "SELECT COUNT(*) FROM T WHERE CASE WHEN ID = 1 THEN 1 ELSE 'y' END = 1", nullptr},
    {"number + - * / number", {}, "SELECT 7 / 2 FROM DUAL", "3.5"},
    {"- number", {}, "SELECT COUNT(*) FROM T WHERE -N = -2.5 AND -ID = -1", "1"},
    {"text || text", {}, "SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
    {"number || text or number", {}, "SELECT 'n' || N || 0.5 FROM T WHERE ID = 1", "n2.5.5"},
    {"text + - * / text or number", {}, "SELECT '6' / '2' * 3 FROM DUAL", "9"},
    {"text + - * / text or number", {}, "SELECT 'x' - 1 FROM DUAL", nullptr},
    {"DATE + number", {}, "SELECT COUNT(*) FROM T WHERE 1 + D = DATE '2023-01-02'", "1"},
    {"DATE - number", {}, "SELECT COUNT(*) FROM T WHERE D - 1 = DATE '2022-12-31'", "1"},
    {"DATE - DATE", {}, "SELECT COUNT(*) FROM T WHERE D - DATE '2022-12-31' = 1", "1"},
    {"= <> < > <= >= of one family", {}, "SELECT COUNT(*) FROM T WHERE V = 'a'", "1"},
    {"= <> < > <= >= text and number", {}, "SELECT COUNT(*) FROM T WHERE ID = '1'", "1"},
    {"= <> < > <= >= text and number", {}, "SELECT COUNT(*) FROM T WHERE V = 1", nullptr},
    {"= <> < > <= >= datetime and text", {}, "SELECT COUNT(*) FROM T WHERE D < '2023-01-02'", "1"},
    {"LIKE", {}, "SELECT COUNT(*) FROM T WHERE V LIKE 'a%'", "1"},
    {"IN (list)", {}, "SELECT COUNT(*) FROM T WHERE ID IN (1, 3)", "1"},
    {"BETWEEN", {}, "SELECT COUNT(*) FROM T WHERE ID BETWEEN 1 AND 2", "2"},
    {"IS NULL / IS NOT NULL", {}, "SELECT COUNT(*) FROM T WHERE N IS NOT NULL", "1"},
    {"AND OR NOT", {}, "SELECT COUNT(*) FROM T WHERE ID = 1 AND NOT N IS NULL", "1"},
    {"DATE || text, number or DATE", {}, "SELECT D || 'x' FROM T WHERE ID = 1", "01-JAN-23x"},
    {"DATE LIKE text", {}, "SELECT COUNT(*) FROM T WHERE D LIKE '01-JAN%'", "1"},
    {"DATE + text", {}, "SELECT COUNT(*) FROM T WHERE D + '1' = DATE '2023-01-02'", "1"},
    {"DATE - text", {}, "SELECT COUNT(*) FROM T WHERE D - '1' = DATE '2022-12-31'", "1"},
    {"- text", {}, "SELECT -'5' FROM DUAL", "-5"},
    {"text to number", {}, "SELECT TO_NUMBER('12') + 1 FROM DUAL", "13"},
    {"text to number", {}, "SELECT CAST('12' AS INTEGER) + CAST('0.5' AS REAL) FROM DUAL", "12.5"},
    {"text to number", {}, "SELECT TO_NUMBER('x') FROM DUAL", nullptr},
    {"number to text", {}, "SELECT TO_CHAR(0.5) FROM DUAL", ".5"},
    {"text to datetime",
     {},
     "SELECT COUNT(*) FROM T WHERE D = TO_DATE('2023-01-01', 'YYYY-MM-DD')",
     "1"},
    {"text to datetime", {}, "SELECT TO_DATE('x', 'YYYY-MM-DD') FROM DUAL", nullptr},
    {"DATE to text", {}, "SELECT TO_CHAR(D, 'YYYYMMDD') FROM T WHERE ID = 1", "20230101"},
    {"within one family", {}, "SELECT CAST(N AS NUMBER(10)) FROM T WHERE ID = 1", "3"},
    {"DATE to text in the session's format",
     {},
     "SELECT CAST(D AS VARCHAR2(9)) FROM T WHERE ID = 1",
     "01-JAN-23"},
    {"DATE to number by TO_NUMBER", {}, "SELECT COUNT(TO_NUMBER(D)) FROM T WHERE ID = 2", "0"},
    {"DATE to number by TO_NUMBER", {}, "SELECT TO_NUMBER(D) FROM T WHERE ID = 1", nullptr},
    {"number to DATE by TO_DATE",
     {},
     "SELECT COUNT(*) FROM T WHERE D = TO_DATE(20230101, 'YYYYMMDD')",
     "1"},
    {"RIGHT / FULL OUTER JOIN, CROSS JOIN",
     {},
     "SELECT COUNT(*) FROM T a RIGHT OUTER JOIN T b ON b.ID = a.ID + 1",
     "2"},
    {"RIGHT / FULL OUTER JOIN, CROSS JOIN", {}, "SELECT COUNT(*) FROM T a CROSS JOIN T b", "4"},
    {"MINUS / INTERSECT",
     {},
     "SELECT COUNT(*) FROM (SELECT ID FROM T MINUS SELECT ID FROM T WHERE ID = 1)",
     "1"},
    {"MINUS / INTERSECT",
     {},
     "SELECT COUNT(*) FROM (SELECT ID FROM T INTERSECT SELECT ID FROM T WHERE ID = 1)",
     "1"},
    {"common table", {}, "WITH C AS (SELECT ID FROM T WHERE ID = 2) SELECT COUNT(*) FROM C", "1"},
    {"NULLS FIRST / LAST", {}, "SELECT ID FROM T ORDER BY N DESC NULLS LAST", "1"},
    {"constraints",
     {"CREATE TABLE C3 (ID NUMBER(10) NOT NULL CONSTRAINT PK3 PRIMARY KEY, V VARCHAR2(5) "
      "DEFAULT 'd' CHECK (V <> 'x'), R NUMBER(10), UNIQUE (V), FOREIGN KEY (R) REFERENCES T (ID))",
      "INSERT INTO C3 (ID) VALUES (1)"},
     "SELECT V FROM C3",
     "d"},
    {"SELECT", {}, "SELECT V FROM T WHERE ID = 1", "a"},
    {"INSERT ... VALUES",
     {"INSERT INTO W (ID, V) VALUES (10, 'x')"},
     "SELECT COUNT(*) FROM W WHERE ID = 10",
     "1"},
    {"INSERT ... SELECT",
     {"INSERT INTO W (ID, V) SELECT ID + 20, V FROM T"},
     "SELECT COUNT(*) FROM W WHERE ID > 20",
     "2"},
    {"UPDATE", {"UPDATE W SET V = 'y' WHERE ID = 10"}, "SELECT V FROM W WHERE ID = 10", "y"},
    {"UPDATE", {"UPDATE W SET ID = (SELECT ID FROM T) WHERE ID = 10"}, nullptr, nullptr},
    {"DELETE", {"DELETE FROM W WHERE ID = 10"}, "SELECT COUNT(*) FROM W WHERE ID = 10", "0"},
    {"CREATE TABLE", {"CREATE TABLE C1 (ID NUMBER(10))"}, "SELECT COUNT(*) FROM C1", "0"},
    {"DROP TABLE",
     {"DROP TABLE C1"},
     "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'C1'",
     "0"},
    {"ALTER TABLE", {"ALTER TABLE W ADD X NUMBER(10)"}, "SELECT COUNT(X) FROM W", "0"},
    {"CREATE INDEX", {"CREATE INDEX IW ON W (V)"}, "SELECT COUNT(*) FROM W WHERE V = 'a'", "1"},
    {"DROP INDEX", {"DROP INDEX IW"}, "SELECT COUNT(*) FROM W WHERE V = 'a'", "1"},
    {"CREATE VIEW", {"CREATE VIEW VW AS SELECT ID FROM T"}, "SELECT COUNT(*) FROM VW", "2"},
    {"CREATE OR REPLACE VIEW",
     {"CREATE OR REPLACE VIEW VW AS SELECT ID FROM T WHERE ID = 1"},
     "SELECT COUNT(*) FROM VW",
     "1"},
    {"DROP VIEW",
     {"DROP VIEW VW"},
     "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'VW'",
     "0"},
    {"COMMIT / ROLLBACK", {"ROLLBACK"}, "SELECT COUNT(*) FROM T", "2"},
    {"CREATE SEQUENCE / DROP SEQUENCE", {"CREATE SEQUENCE SQ"}, "SELECT SQ.NEXTVAL FROM DUAL", "1"},
    {"CALL procedure", {"CALL qel_generate_qelkey()"}, "SELECT COUNT(*) FROM T", "2"},
    {"ALTER TABLE ... RENAME",
     {"CREATE TABLE C5 (ID NUMBER(10))", "ALTER TABLE C5 RENAME TO C6",
      "ALTER TABLE C6 RENAME COLUMN ID TO K"},
     "SELECT COUNT(K) FROM C6",
     "0"},
};

// The forms refused on purpose, each with a text that asks for it and what its refusal says (the
// server's error where the translation refuses it first).
struct Refusal {
    // Compared as text with the forms of RefusedForms(), where each form of the dialect needs at
    // least one case here or in kEngineForms.
    const char* form;
    // Sent as one text, even where it holds two statements. Had the UPDATE with the COMMIT behind
    // it been carried out, row 1 of T would read 'q' in the check at the end of Refuse.
    const char* text;
    // Only a part of the message: Refuse searches for it, so the message may go on, for instance
    // with the name of the refused word.
    const char* says;
};

// The common part of the personality's own refusals, which can name the refused word after it, as
// in "not served by this personality: NATURAL".
constexpr const char* kNotServed = "not served by this personality";

// Some texts get the server's own message: SAVEPOINT at the start of a batch is read as the name
// of a procedure to call, so the error is about a missing procedure. Others get kNotServed. The
// INSERT of two rows belongs here only because Refuse runs on the default reported version;
// kMSSqlCases has the same form answered on a later one. D * 2 fails for its types and not for its
// syntax, since datetime has no multiplication.
const std::vector<Refusal> kMSSqlRefusals = {
    {"CREATE TRIGGER", "CREATE TRIGGER TR ON T AFTER INSERT AS UPDATE T SET V = 'x'",
     "Incorrect syntax"},
    {"a recursive common table",
     "WITH R (K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM R WHERE K < 3) SELECT COUNT(*) FROM R",
     "cannot tell the type of K"},
    {"SAVEPOINT", "SAVEPOINT A", "Could not find stored procedure"},
    {"a transaction statement beside others", "UPDATE T SET V = 'q' WHERE ID = 1; COMMIT",
     "cannot handle"},
    {"PRAGMA", "PRAGMA table_info(T)", "Invalid column name"},
    {"ATTACH / DETACH", "ATTACH DATABASE 'other.db' AS other", "Incorrect syntax"},
    {"ANALYZE", "ANALYZE", "Could not find stored procedure"},
    {"CREATE VIRTUAL TABLE", "CREATE VIRTUAL TABLE VT USING fts5(a)", kNotServed},
    {"a function of no row", "SELECT hex('a')", kNotServed},
    {"a function the translations call", "SELECT typeof(V) FROM T", kNotServed},
    {"a function of no row", "SELECT V FROM T WHERE hex(V) = '61'", "cannot tell the type"},
    {"==", "SELECT COUNT(*) FROM T WHERE V == 'a'", kNotServed},
    {"LIMIT", "SELECT COUNT(*) FROM T LIMIT 1", kNotServed},
    {"COLLATE", "SELECT COUNT(*) FROM T WHERE V > 'Z' COLLATE BINARY", kNotServed},
    {"COLLATE", "DELETE FROM T WHERE V LIKE '[^a-c]%' COLLATE Latin1_General_BIN", kNotServed},
    {"LIMIT", "SELECT ID FROM T ORDER BY ID LIMIT (1) OFFSET (1)", kNotServed},
    {"COALESCE of only NULLs", "SELECT COALESCE(NULL, NULL)", "At least one of the arguments"},
    {"INSERT ... VALUES of several rows", "INSERT INTO T (ID, V) VALUES (3, 'c'), (4, 'd')",
     "Incorrect syntax near ','."},
    {"an operator of no row for its operands' families", "SELECT COUNT(*) FROM T WHERE D * 2 > 0",
     "is invalid for multiply operator"},
    {"an operator of no row for its operands' families", "SELECT ID ^ N FROM T",
     "The data types int and decimal are incompatible in the '^' operator."},
    {"a conversion of no row", "SELECT CAST(D AS decimal(10, 2)) FROM T", kNotServed},
    {"a conversion of no row", "UPDATE T SET ID = D", "Implicit conversion"},
};

// Both texts answered with ORA-00911, the error for an invalid character, hold a semicolon. D + D
// gives ORA-00975, since two dates can be subtracted but not added. CAST(D AS NUMBER) is refused
// by its types with ORA-00932, whereas TO_NUMBER(D) is a served form: kOracleCases shows it
// accepting the NULL of row 2 and failing on the date of row 1.
const std::vector<Refusal> kOracleRefusals = {
    {"CREATE TRIGGER", "CREATE TRIGGER TR AFTER INSERT ON T BEGIN NULL; END;", "ORA-00911"},
    {"a recursive common table",
     "WITH R (K) AS (SELECT 1 FROM DUAL UNION ALL SELECT K + 1 FROM R WHERE K < 3) "
     "SELECT COUNT(*) FROM R",
     "cannot tell the type of K"},
    {"SAVEPOINT", "SAVEPOINT A", kNotServed},
    {"a transaction statement beside others", "UPDATE T SET V = 'q' WHERE ID = 1; COMMIT",
     "ORA-00911"},
    {"PRAGMA", "PRAGMA table_info(T)", kNotServed},
    {"ATTACH / DETACH", "ATTACH DATABASE 'other.db' AS other", kNotServed},
    {"ANALYZE", "ANALYZE", kNotServed},
    {"CREATE VIRTUAL TABLE", "CREATE VIRTUAL TABLE VT USING fts5(a)", kNotServed},
    {"a function of no row", "SELECT hex('a') FROM DUAL", kNotServed},
    {"a function the translations call", "SELECT printf('%d', 1) FROM DUAL", kNotServed},
    {"a function of no row", "SELECT V FROM T WHERE hex(V) = '61'", "cannot tell the type"},
    {"==", "SELECT COUNT(*) FROM T WHERE V == 'a'", kNotServed},
    {"LIMIT", "SELECT ID FROM T LIMIT 1", kNotServed},
    {"INSERT ... VALUES of several rows", "INSERT INTO T (ID, V) VALUES (3, 'c'), (4, 'd')",
     "ORA-00933"},
    {"COLLATE", "UPDATE T SET V = 'x' WHERE V = 'A' COLLATE NOCASE", kNotServed},
    {"an operator of no row for its operands' families", "SELECT D + D FROM T", "ORA-00975"},
    {"an operator of no row for its operands' families", "SELECT COUNT(*) FROM T WHERE 'x' LIKE D",
     kNotServed},
    {"a conversion of no row", "UPDATE T SET V = CAST(V AS RAW(10))", kNotServed},
    {"a conversion of no row", "SELECT CAST(D AS NUMBER) FROM T", "ORA-00932"},
    {"LIMIT", "SELECT ID FROM T ORDER BY ID LIMIT (1) OFFSET (1)", kNotServed},
};

// The engine's own language where neither server has it, each form as a client's text writes it
// for one personality or both (M, R): refused as the case says, and nothing written where the
// text writes (the refusal walk reads T unchanged behind them). Forms the translations refused
// before stand here too, so that they stay refused.
struct EngineForm {
    // Refuse counts this among the forms asked for, so a form listed by RefusedForms() may have
    // its case here instead of in the dialect's own list.
    const char* form;
    // One of the masks M, R and B. A form has separate rows where the two servers refuse it in
    // different words, and a row for one dialect where the other serves it, as Oracle does NULLS
    // LAST.
    unsigned dialects;
    // Many of these would change T if the engine got to run them: DELETE FROM T WHERE TRUE would
    // empty it, and the check after the walk would find the rows missing.
    const char* text;
    // Searched for within the error's text, so it can be as short as "GLOB" or the number of an
    // Oracle error.
    const char* says;
};

// The dialect of a row follows from what each server has. The signs & and | are operators in MS
// SQL and so stand here for Oracle alone, while || joins texts in Oracle and stands here for MS
// SQL. SELECT ID = 1 FROM T names a column in MS SQL, so its cases of a predicate as a value use 1
// = 1 or T.ID = 1, whose left side cannot be a column's new name.
const std::vector<EngineForm> kEngineForms = {
    {"<< >>", B, "SELECT ID << 1 FROM T WHERE ID = 1", kNotServed},
    {"<< >>", B, "SELECT ID >> 1 FROM T WHERE ID = 1", kNotServed},
    {"||", M, "UPDATE T SET V = V || 'z' WHERE ID = 1", "Incorrect syntax near '|'."},
    {"& | ~", R, "SELECT ID & 1 FROM T WHERE ID = 1", "ORA-00911"},
    {"& | ~", R, "UPDATE T SET ID = ID | 4 WHERE ID = 1", "ORA-00911"},
    {"& | ~", R, "SELECT ~ID FROM T WHERE ID = 1", "ORA-00911"},
    {"IS of no NULL", B, "DELETE FROM T WHERE V IS 'a'", kNotServed},
    {"IS of no NULL", B, "DELETE FROM T WHERE V IS NOT 'a'", kNotServed},
    {"IS DISTINCT FROM", B, "DELETE FROM T WHERE V IS DISTINCT FROM 'a'", kNotServed},
    {"IS DISTINCT FROM", B, "SELECT COUNT(*) FROM T WHERE V IS NOT DISTINCT FROM 'a'", kNotServed},
    {"ISNULL / NOTNULL / NOT NULL of an operand", B, "DELETE FROM T WHERE N ISNULL", kNotServed},
    {"ISNULL / NOTNULL / NOT NULL of an operand", B, "DELETE FROM T WHERE N NOTNULL", kNotServed},
    {"ISNULL / NOTNULL / NOT NULL of an operand", B, "DELETE FROM T WHERE N NOT NULL", kNotServed},
    {"TRUE / FALSE", B, "DELETE FROM T WHERE TRUE", kNotServed},
    {"TRUE / FALSE", B, "SELECT COUNT(*) FROM T WHERE FALSE", kNotServed},
    {"x'...'", B, "UPDATE T SET V = x'7A' WHERE ID = 1", kNotServed},
    {"0x...", R, "SELECT 0x41 FROM T WHERE ID = 1", kNotServed},
    {"_ROWID_ / OID", B, "DELETE FROM T WHERE _rowid_ = 1", kNotServed},
    {"_ROWID_ / OID", B, "SELECT T.oid FROM T WHERE ID = 1", kNotServed},
    {"COLLATE", R, "SELECT COUNT(*) FROM T WHERE V = 'A' COLLATE NOCASE", kNotServed},
    {"NULLS FIRST / LAST", M, "SELECT ID FROM T ORDER BY N NULLS LAST", kNotServed},
    {"FILTER / OVER / WINDOW", B, "SELECT COUNT(*) FILTER (WHERE ID = 1) FROM T", kNotServed},
    {"FILTER / OVER / WINDOW", B, "SELECT COUNT(*) OVER () FROM T", kNotServed},
    {"FILTER / OVER / WINDOW", B, "SELECT ID FROM T GROUP BY ID WINDOW w AS (ORDER BY ID)",
     kNotServed},
    {"INSERT OR / UPDATE OR", B, "INSERT OR REPLACE INTO T (ID, V) VALUES (1, 'z')", kNotServed},
    {"INSERT OR / UPDATE OR", B, "INSERT OR IGNORE INTO T (ID, V) VALUES (3, 'z')", kNotServed},
    {"INSERT OR / UPDATE OR", B, "UPDATE OR REPLACE T SET ID = 1", kNotServed},
    {"REPLACE INTO", B, "REPLACE INTO T (ID, V) VALUES (1, 'z')", kNotServed},
    {"ON CONFLICT", B,
     "INSERT INTO T (ID, V) VALUES (1, 'z') ON CONFLICT (ID) DO UPDATE SET V = 'z'", kNotServed},
    {"RETURNING", B, "INSERT INTO T (ID, V) VALUES (3, 'z') RETURNING ID", kNotServed},
    {"RETURNING", B, "DELETE FROM T RETURNING ID", kNotServed},
    {"WITHOUT ROWID / STRICT", B, "CREATE TABLE X1 (ID int PRIMARY KEY) WITHOUT ROWID", kNotServed},
    {"WITHOUT ROWID / STRICT", B, "CREATE TABLE X2 (ID int) STRICT", kNotServed},
    {"INDEXED BY / NOT INDEXED", B, "SELECT COUNT(*) FROM T NOT INDEXED", kNotServed},
    {"INDEXED BY / NOT INDEXED", B, "SELECT COUNT(*) FROM T INDEXED BY sqlite_autoindex_T_1",
     kNotServed},
    {"VACUUM / REINDEX / EXPLAIN", B, "VACUUM", kNotServed},
    {"VACUUM / REINDEX / EXPLAIN", B, "REINDEX T", kNotServed},
    {"VACUUM / REINDEX / EXPLAIN", B, "EXPLAIN SELECT ID FROM T", kNotServed},
    {"VACUUM / REINDEX / EXPLAIN", B, "EXPLAIN QUERY PLAN SELECT ID FROM T", kNotServed},
    {"CAST to a type of the engine's own", M, "SELECT CAST(ID AS BLOB) FROM T",
     "Type BLOB is not a defined system type."},
    {"CAST to a type of the engine's own", M, "SELECT CAST(ID AS boolean) FROM T",
     "is not a defined system type"},
    {"CAST to a type of the engine's own", M, "SELECT CAST(ID AS DOUBLE) FROM T",
     "is not a defined system type"},
    {"CAST to a type of the engine's own", M, "SELECT CAST(D AS date) FROM T",
     "is not a defined system type"},
    {"CAST to a type of the engine's own", R, "SELECT CAST(ID AS TEXT) FROM T", "ORA-00902"},
    {"CAST to a type of the engine's own", R, "SELECT CAST(ID AS BIGINT) FROM T", "ORA-00902"},
    {"CAST to a type of the engine's own", R, "SELECT CAST(ID AS BOOLEAN) FROM T", "ORA-00902"},
    {"`name`", B, "SELECT `V` FROM T WHERE ID = 1", kNotServed},
    {"IN ()", B, "DELETE FROM T WHERE ID NOT IN ()", kNotServed},
    {"MATERIALIZED", B, "WITH C AS MATERIALIZED (SELECT ID FROM T) SELECT COUNT(*) FROM C",
     kNotServed},
    {"a table function of the engine", B, "SELECT COUNT(*) FROM pragma_table_info('T')",
     kNotServed},
    {"a table function of the engine", B, "SELECT COUNT(*) FROM json_each('[1]')", kNotServed},
    {"MAX / MIN of several arguments", M, "UPDATE T SET ID = max(ID, 5) WHERE ID = 1",
     "The max function requires 1 argument(s)."},
    {"MAX / MIN of several arguments", M, "SELECT COUNT(*) FROM T WHERE MIN(ID, 0) = 0",
     "The min function requires 1 argument(s)."},
    {"MAX / MIN of several arguments", R, "UPDATE T SET ID = MAX(ID, 5, 6) WHERE ID = 1",
     "ORA-00909: invalid number of arguments"},
    {"MAX / MIN of several arguments", R, "DELETE FROM T WHERE min(ID, 1) = 1", "ORA-00909"},
    {"a value as a condition", M, "DELETE FROM T WHERE ID",
     "An expression of non-boolean type specified in a context where a condition is expected, "
     "near 'ID'."},
    {"a value as a condition", M, "DELETE FROM T WHERE NOT N", "non-boolean type"},
    {"a value as a condition", M, "DELETE FROM T WHERE ID AND V = 'a'", "near 'AND'"},
    {"a value as a condition", M, "UPDATE T SET V = 'z' WHERE V = 'a' OR (ID)", "non-boolean type"},
    {"a value as a condition", M, "UPDATE T SET V = CASE WHEN ID THEN 'z' END WHERE ID = 1",
     "near 'THEN'"},
    {"a value as a condition", M, "SELECT COUNT(*) FROM T GROUP BY ID HAVING COUNT(*)",
     "non-boolean type"},
    {"a value as a condition", M, "SELECT COUNT(*) FROM T JOIN T U ON T.ID", "non-boolean type"},
    {"a value as a condition", R, "DELETE FROM T WHERE ID", "ORA-00920"},
    {"a value as a condition", R, "DELETE FROM T WHERE NOT N", "ORA-00920"},
    {"a value as a condition", R, "DELETE FROM T WHERE ID AND V = 'a'", "ORA-00920"},
    {"a value as a condition", R, "DELETE FROM T WHERE ID IN (SELECT ID FROM T WHERE 1)",
     "ORA-00920"},
    {"a value as a condition", R, "SELECT CASE WHEN (ID) THEN 1 END FROM T", "ORA-00920"},
    {"a predicate as a value", M, "SELECT 1 = 1", "Incorrect syntax near '='."},
    {"a predicate as a value", M, "SELECT COUNT(*), ID > 1 FROM T GROUP BY ID",
     "Incorrect syntax near '>'."},
    {"a predicate as a value", M, "SELECT 'a' = 'a'", kNotServed},
    {"a predicate as a value", M, "SELECT T.ID = 1 FROM T", "Incorrect syntax near '='."},
    {"a predicate as a value", R, "SELECT ID = 1 FROM T", "ORA-00923"},
    {"a predicate as a value", R, "DELETE FROM T WHERE ID = 1 = 1", "ORA-00933"},
    {"a predicate as a value", R, "DELETE FROM T WHERE ID IN (1) IN (1)", "ORA-00933"},
    {"a predicate as a value", M, "DELETE FROM T WHERE ID > 0 < 2", "Incorrect syntax near '<'."},
    {"a predicate as a value", M, "DELETE FROM T WHERE EXISTS (SELECT 1 FROM T) IS NOT NULL",
     "Incorrect syntax near the keyword 'IS'."},
    {"a predicate as a value", M, "UPDATE T SET V = 'z' WHERE V LIKE 'a' LIKE '1'",
     "the keyword 'LIKE'"},
    {"a predicate as a value", R, "SELECT NOT ID FROM T", "ORA-00923"},
    {"a keyword of the engine's that no row names", B, "SELECT COUNT(*) FROM T NATURAL JOIN W",
     "not served by this personality: NATURAL"},
    {"a keyword of the engine's that no row names", M, "DROP TABLE IF EXISTS W",
     "Incorrect syntax near the keyword 'IF'."},
    {"a served keyword where no row serves it", M, "VALUES (3, 'c')",
     "Incorrect syntax near the keyword 'VALUES'."},
    {"a served keyword where no row serves it", R, "UPDATE T SET V = W.V FROM W WHERE W.ID = T.ID",
     "ORA-00933"},
    {"a served keyword where no row serves it", B, "DELETE FROM temp.T", kNotServed},
    // Refused by the translations and the database's check before.
    {"a function of no row", B, "DELETE FROM T WHERE V GLOB 'a*'", "GLOB"},
    {"a function of no row", B, "DELETE FROM T WHERE V MATCH 'a'", "MATCH"},
    {"a function of no row", B, "SELECT COUNT(*) FROM T WHERE V REGEXP 'a'", "REGEXP"},
    {"a function of no row", B, "SELECT V ->> '$' FROM T WHERE ID = 1", kNotServed},
    {"a function of no row", R, "SELECT V -> '$' FROM T WHERE ID = 1", kNotServed},
    {"a function of no row", M, "SELECT V -> '$' FROM T WHERE ID = 1", "cannot tell the type"},
    {"ORDER BY in UPDATE / DELETE", B, "DELETE FROM T ORDER BY ID", "ORDER BY without LIMIT"},
    {"ORDER BY in UPDATE / DELETE", B, "UPDATE T SET V = 'z' ORDER BY ID",
     "ORDER BY without LIMIT"},
    {"the engine's parameters", B, "SELECT COUNT(*) FROM T WHERE ID = ?1", "cannot tell the type"},
    {"the engine's parameters", B, "SELECT COUNT(*) FROM T WHERE ID = :id", "cannot tell the type"},
    {"the engine's parameters", B, "SELECT COUNT(*) FROM T WHERE ID = $id", "cannot tell the type"},
    {"the engine's parameters", B, "SELECT COUNT(*) FROM T WHERE ID = @id", "cannot tell the type"},
};

// The engine's functions that the translations call themselves, the module's own (vtl_) and the
// engine's (sqlite_), each as a client's text calls it: refused where the dialect's function table
// does not name the function, served where it does. A name both tables serve needs no case.
struct EngineCall {
    // Handed to IsEngineOnlyFunction and expected letter for letter at the end of the refusal, so
    // it is spelled here as the text spells it.
    const char* name;
    // Each text reads FROM T, since Oracle's SELECT needs a table; one text can then be sent to
    // both dialects.
    const char* text;
};

// The calls stand in different places: in the select list, in WHERE, in ORDER BY and inside an
// INSERT. The last row repeats ifnull in mixed case and in quotation marks, and it writes to W, so
// running it would show in the count of W at the end of the test.
const std::vector<EngineCall> kEngineCalls = {
    {"group_concat", "SELECT group_concat(V) FROM T"},
    {"ifnull", "SELECT ID FROM T WHERE ifnull(N, 0) = 0"},
    {"julianday", "SELECT julianday(D) FROM T"},
    {"length", "SELECT length(V) FROM T WHERE ID = 1"},
    {"like", "SELECT ID FROM T WHERE like('b%', V)"},
    {"printf", "SELECT printf('%d', ID) FROM T"},
    {"quote", "SELECT quote(V) FROM T"},
    {"rank", "SELECT rank() OVER (ORDER BY ID) FROM T"},
    {"spid", "SELECT spid() FROM T"},
    {"strftime", "SELECT strftime('%Y', D) FROM T"},
    {"substr", "SELECT substr(V, 1, 1) FROM T WHERE ID = 1"},
    {"typeof", "SELECT ID FROM T ORDER BY typeof(N)"},
    {"sqlite_version", "SELECT sqlite_version() FROM T"},
    {"vtl_sysdate", "SELECT vtl_sysdate() FROM T"},
    {"IfNull", "INSERT INTO W (ID, V) SELECT ID, \"IfNull\"(V, 'x') FROM T"},
};

// Holds the steps that the tests share: Filled makes a database with known rows, Walk shows that
// the served forms work, and Refuse shows that the others do not. Walk and Refuse check in two
// directions: every case is tried, and then every row of the dialect in the table must have been
// met by a case.
class ServedFormsTest : public ServerTest {
protected:
    // A connection of the dialect to its database, with T and W made and filled.
    std::unique_ptr<ServerConnection> Filled(NumberDialect dialect) const {
        // The request decides the dialect of the connection, so the statements that follow must
        // use the types and literals of that server.
        auto made = std::make_unique<ServerConnection>(
            dialect == NumberDialect::MSSql ? Request() : OracleRequest());
        ServerConnection& connection = *made;
        if (dialect == NumberDialect::MSSql) {
            // The key on ID is needed later: the constraints case makes a table whose foreign key
            // refers to T (ID).
            Run(connection, "CREATE TABLE T (ID int PRIMARY KEY, V varchar(20), N decimal(10,2), "
                            "D datetime)");
            Run(connection, "CREATE TABLE W (ID int, V varchar(20))");
            // Only this row has a number and a date, so counts over N or D tell it from the second
            // row. The date is written as '20230101', a form that SET DATEFORMAT does not affect.
            Run(connection, "INSERT INTO T VALUES (1, 'a', 2.50, '20230101')");
        } else {
            Run(connection, "CREATE TABLE T (ID NUMBER(10) PRIMARY KEY, V VARCHAR2(20), "
                            "N NUMBER(10,2), D DATE)");
            Run(connection, "CREATE TABLE W (ID NUMBER(10), V VARCHAR2(20))");
            // A DATE literal has one fixed form, so the row does not depend on the session's date
            // format.
            Run(connection, "INSERT INTO T VALUES (1, 'a', 2.50, DATE '2023-01-01')");
        }
        // N and D stay NULL here, which gives the IS NULL, ORDER BY N and COUNT(TO_NUMBER(D))
        // cases their one NULL.
        Run(connection, "INSERT INTO T (ID, V) VALUES (2, 'b')");
        // The caller owns the connection and must keep it for as long as it uses a reference to
        // it, as Walk and Refuse do.
        return made;
    }

    // Every row of the dialect has a case that answers; every case answers or is refused as it
    // says. Walked on the latest server version a row of the dialect names, so that every row is
    // served.
    void Walk(NumberDialect dialect, const std::vector<Case>& cases) const {
        // Becomes the highest since among the dialect's rows. A form served from version 10 on
        // would not answer on version 9, so a highest value of 10 makes the variable read
        // "10.00.0000". It stays 0 if no row of the dialect names a higher one.
        int latest = 0;
        for (const ServedForm& row : ServedForms()) {
            if (IsOfDialect(row.dialects, dialect))
                latest = std::max(latest, row.since);
        }
        // Set before the connection is made and kept until the walk ends. As it is declared before
        // filled, the connection is destroyed first and does not outlive the setting.
        const testsupport::ScopedVariable version("VANTREL_MSSQL_VERSION",
                                                  (std::to_string(latest) + ".00.0000").c_str());
        const std::unique_ptr<ServerConnection> filled = Filled(dialect);
        ServerConnection& connection = *filled;
        // The forms that had an answering case. A refused case does not add its form, so a row
        // with nothing but refusals still fails the last check.
        std::set<std::string> answered;
        for (const Case& c : cases) {
            // A case with no query is named by its last statement, the one whose refusal it
            // expects.
            SCOPED_TRACE(std::string(c.form) + ": " + (c.query ? c.query : c.statements.back()));
            bool known = false;
            // The whole table is searched, not only the dialect's rows; whether the dialect's own
            // rows are covered is checked after the loop.
            for (const ServedForm& row : ServedForms())
                known = known || row.form == c.form;
            // Works in the opposite direction from the last check: if a row is renamed in the
            // table, the case that still has the old name is reported. EXPECT lets the case run
            // all the same.
            EXPECT_TRUE(known) << c.form << " is no row of the table";
            // A null answer means a refusal, so the case ends inside this branch and compares no
            // value.
            if (!c.answer) {
                // Runs the statements before the last one. Writing i + 1 < size() copes with an
                // empty list, where size() - 1 would wrap round to a huge unsigned number.
                for (size_t i = 0; i + 1 < c.statements.size(); ++i)
                    Run(connection, c.statements[i]);
                // The text to be refused: the query if there is one, else the last statement,
                // which the loop above left out for that reason.
                const std::string last = c.query ? c.query : c.statements.back();
                if (!c.query && c.statements.empty())
                    ADD_FAILURE() << "a refusal without a text";
                // The returned error is not looked at, so here it matters only that the text is
                // refused; the wording of refusals is compared in Refuse.
                FailureOf([&] { Single(connection, last); });
                continue;
            }
            // What these statements leave behind stays for the cases that follow, as the
            // connection is not renewed. SET DATEFORMAT dmy, for one, reads '01/10/2023' as 1
            // October and holds until the next case sets mdy.
            for (const char* statement : c.statements)
                Run(connection, statement);
            // The comparison is on text, so "3" for 7 / 2 in MS SQL and "3.5" in Oracle tell
            // whole-number division from decimal division.
            EXPECT_EQ(Single(connection, c.query), c.answer);
            answered.insert(c.form);
        }
        // Rows of the other dialect are passed over. A row that belongs to both dialects must be
        // answered in the walk of each.
        for (const ServedForm& row : ServedForms()) {
            if (IsOfDialect(row.dialects, dialect)) {
                EXPECT_TRUE(answered.count(std::string(row.form)))
                    << "the row " << row.form << " has no case that answers";
            }
        }
    }

    // Every refused form of the dialect is asked for and refused, as its case says; nothing of
    // them was done. Refused by the server version reported without a setting.
    void Refuse(NumberDialect dialect, const std::vector<Refusal>& refusals) const {
        // Set explicitly, so a value already in the environment does not change which forms are
        // refused. The INSERT of two rows depends on it, as a later version serves that form.
        const testsupport::ScopedVariable version("VANTREL_MSSQL_VERSION",
                                                  std::string(kMSSqlDefaultVersion).c_str());
        const std::unique_ptr<ServerConnection> filled = Filled(dialect);
        ServerConnection& connection = *filled;
        std::set<std::string> asked;
        // A copy, because the dialect's share of kEngineForms is added to it; both lists then go
        // through the same loop and the same checks.
        std::vector<Refusal> all = refusals;
        for (const EngineForm& form : kEngineForms) {
            if (IsOfDialect(form.dialects, dialect))
                all.push_back({form.form, form.text, form.says});
        }
        // All texts run on one connection and one filled database, so a text that was carried out
        // could change what the later ones meet. The trace names the text that was being tried.
        for (const Refusal& refusal : all) {
            SCOPED_TRACE(refusal.text);
            // Single is used for texts that write as well as for queries; each is expected to end
            // in a ServerError, whose text is searched next.
            const ServerError error = FailureOf([&] { Single(connection, refusal.text); });
            // find gives npos when the expected part is not there. The full message is printed on
            // failure and shows which refusal came instead.
            EXPECT_NE(std::string(error.what()).find(refusal.says), std::string::npos)
                << error.what();
            asked.insert(refusal.form);
        }
        // Several cases may share a form, so only its presence in the set counts, and a form
        // refused by the other dialect alone is passed over.
        for (const RefusedForm& refused : RefusedForms()) {
            if (IsOfDialect(refused.dialects, dialect)) {
                EXPECT_TRUE(asked.count(std::string(refused.form)))
                    << "the refused form " << refused.form << " has no case";
            }
        }
        // One look after all the refusals is enough, as what a text had changed would still be
        // there: an INSERT would show as a third row, an UPDATE of V as another letter than a or
        // b.
        EXPECT_EQ(Joined(connection, "SELECT ID, V FROM T ORDER BY ID"), "1=a,2=b");
        // W was made empty and must still be so. The query would also fail if DROP TABLE IF EXISTS
        // W had been carried out.
        EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM W"), "0");
    }
};

// Some answers need a little arithmetic. A datetime counts days from 1900-01-01, so '19000102'
// stands for 1 and D minus it is 2022-12-31. The date 2023-01-01 is day 44925; D + 0.5 therefore
// rounds up to 44926 as an int, and 44928 - D is 3 days, which as a date is 1900-01-04.
TEST_F(ServedFormsTest, EveryMSSqlRowAnswersAsTheServer) {
    Walk(NumberDialect::MSSql, kMSSqlCases);
}

TEST_F(ServedFormsTest, EveryOracleRowAnswersAsTheServer) {
    Walk(NumberDialect::Oracle, kOracleCases);
}

// Asks IsEngineOnlyFunction which outcome to expect for a call and then checks that the connection
// behaves that way, so the expectation follows the dialect's function table instead of being
// written out a second time for each dialect.
TEST_F(ServedFormsTest, TheEnginesFunctionsAreServedOnlyWhereTheServerHasThem) {
    for (const NumberDialect dialect : {NumberDialect::MSSql, NumberDialect::Oracle}) {
        const std::unique_ptr<ServerConnection> connection = Filled(dialect);
        std::set<std::string> called;
        for (const EngineCall& call : kEngineCalls) {
            SCOPED_TRACE(std::string(dialect == NumberDialect::MSSql ? "MS SQL: " : "Oracle: ") +
                         call.text);
            // Noted before the outcome is known, since a served call covers its name as well as a
            // refused one.
            called.insert(call.name);
            if (!IsEngineOnlyFunction(dialect, call.name)) {
                // A served function only has to run here; its value is not compared.
                EXPECT_NO_THROW(Run(*connection, call.text));
                continue;
            }
            const ServerError error = FailureOf([&] { Run(*connection, call.text); });
            // The whole message is compared, not a part of it, so the name must come back as the
            // client wrote it: for the last call that is IfNull, without its quotation marks.
            EXPECT_EQ(std::string(error.what()),
                      std::string("not served by this personality: function ") + call.name);
        }
        // A name that is the engine's alone for this dialect must have been called above; names
        // that the dialect serves are passed over. The set holds the names as spelled in
        // kEngineCalls, so a new entry there must match this spelling.
        for (std::string_view name : TranslationFunctions()) {
            if (IsEngineOnlyFunction(dialect, name)) {
                EXPECT_TRUE(called.count(std::string(name))) << name << " has no case";
            }
        }
        // The last call of the list would have copied the two rows of T into W if it had been run.
        EXPECT_EQ(Single(*connection, "SELECT COUNT(*) FROM W"), "0");
        // A table named as such a function, with its column list, and the LIKE operator with
        // its pattern in parentheses are no calls.
        const std::string type = dialect == NumberDialect::MSSql ? "int" : "NUMBER(10)";
        // quote is one of the functions called above. Here a parenthesis follows the name in three
        // places that are no call: in CREATE TABLE, in the column list of INSERT and in that of
        // CREATE INDEX.
        EXPECT_NO_THROW(Run(*connection, "CREATE TABLE quote (ID " + type + ")"));
        EXPECT_NO_THROW(Run(*connection, "INSERT INTO quote (ID) VALUES (1)"));
        EXPECT_NO_THROW(Run(*connection, "CREATE INDEX IQ ON quote (ID)"));
        // like is in the list of functions too, so the operator in V LIKE ('a%') must be told from
        // a call such as like('b%', V). Only row 1, with V 'a', matches.
        EXPECT_EQ(Single(*connection, "SELECT COUNT(*) FROM T WHERE V LIKE ('a%')"), "1");
    }
}

// Tries the MS SQL list together with the rows of kEngineForms marked M or B. It runs on the
// default reported version, and the change between versions is left to the last test below.
TEST_F(ServedFormsTest, MSSqlRefusesWhatNoRowServes) {
    Refuse(NumberDialect::MSSql, kMSSqlRefusals);
}

// Tries the Oracle list together with the rows of kEngineForms marked R or B.
TEST_F(ServedFormsTest, OracleRefusesWhatNoRowServes) {
    Refuse(NumberDialect::Oracle, kOracleRefusals);
}

// An INSERT of several rows in one VALUES is served by MS SQL from version 10 and refused by
// version 9 and by Oracle with their errors, nothing written; one row at a time is served by each.
TEST_F(ServedFormsTest, SeveralValueRowsFollowTheReportedVersion) {
    // One reported version and one VALUES list, with the outcome expected on a new table that has
    // the columns ID and V.
    struct VersionCase {
        NumberDialect dialect;
        // Put into VANTREL_MSSQL_VERSION for the Oracle cases as well, where it must make no
        // difference.
        const char* version;
        const char* values;
        // Compared as text with COUNT(*), after a refusal as well as after a success.
        const char* rows;    // written
        const char* refusal; // nullptr: served
    };
    // The cases differ in one thing at a time. Version 9 with two rows and then with one shows
    // that the list of rows is refused and not the INSERT as such; two rows on version 9 and on
    // version 10 show what the version decides. Oracle refuses two rows even with the 10 set that
    // lets MS SQL take them.
    const VersionCase cases[] = {
        {NumberDialect::MSSql, "09.00.0000", "VALUES (1, 'x'), (2, 'y')", "0",
         "Incorrect syntax near ','."},
        {NumberDialect::MSSql, "09.00.0000", "VALUES (1, 'x')", "1", nullptr},
        {NumberDialect::MSSql, "10.00.1600", "VALUES (1, 'x'), (2, 'y')", "2", nullptr},
        {NumberDialect::MSSql, "11.00.2100", "VALUES (1, 'x'), (2, 'y'), (3, 'z')", "3", nullptr},
        {NumberDialect::Oracle, "10.00.1600", "VALUES (1, 'x'), (2, 'y')", "0", "ORA-00933"},
        {NumberDialect::Oracle, "10.00.1600", "VALUES (1, 'x')", "1", nullptr},
    };
    const ConnectRequest oracle = OracleRequest();
    int table = 0;
    for (const VersionCase& c : cases) {
        const bool ms = c.dialect == NumberDialect::MSSql;
        // Each case gets a table of its own, VR1 to VR6, so the count at the end holds only that
        // case's rows even if the connections reach the same database.
        const std::string name = "VR" + std::to_string(++table);
        const std::string insert = "INSERT INTO " + name + " (ID, V) " + c.values;
        SCOPED_TRACE(std::string(ms ? "MS SQL " : "Oracle ") + c.version + ": " + insert);
        // Comes before the connection, which is thus opened under this version. Both end with the
        // round of the loop, the connection first.
        const testsupport::ScopedVariable version("VANTREL_MSSQL_VERSION", c.version);
        ServerConnection connection(ms ? Request() : oracle);
        Run(connection, "CREATE TABLE " + name +
                            (ms ? " (ID int, V varchar(20))" : " (ID NUMBER(10), V VARCHAR2(20))"));
        if (c.refusal) {
            // The insert runs outside an explicit transaction, so the refusal itself has to leave
            // nothing behind; no rollback follows that could hide a written row.
            const ServerError error = FailureOf([&] { Run(connection, insert); });
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
            // The numbers belong to the two messages: 102 is MS SQL's incorrect syntax near a
            // token, and 933 is the native number of ORA-00933.
            EXPECT_EQ(error.native(), ms ? 102 : 933);
        } else {
            Run(connection, insert);
        }
        // Done after both branches: a refused INSERT has to leave the table empty, which means
        // that the first of its two rows is not written either.
        EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM " + name), c.rows);
    }
}

} // namespace
