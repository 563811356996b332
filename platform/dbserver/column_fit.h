#pragma once
// The checks that keep a value out of a column it does not fit: a text longer than the length of
// a character column, a number beyond the precision of a NUMERIC or DECIMAL column or the range
// of an integer column, an infinity in a floating-point column (no server's float holds one;
// SQLite's does), a text that is no number in a number column (SQLite keeps it as text). A
// translated CREATE TABLE or ALTER TABLE ... ADD adds them as named CHECK constraints; the
// personality reads SQLite's failure of one as the server's error, and the set-up adds them to
// the tables and added columns of its schema files. Pure functions; any thread.

#include <string>
#include <string_view>

namespace platform::dbserver {

// The column constraint that refuses a text of more than length characters in the column (a
// name as SQLite reads it).
std::string TextFitCheck(const std::string& column, long long length);
// The column constraints that refuse a number whose integer part, after rounding to scale
// digits, has more than precision - scale digits (a negative scale rounds left of the point),
// and (ExactnessCheck) a number the column cannot keep exactly.
std::string NumberFitCheck(const std::string& column, int precision, int scale);
// The column constraint that refuses an 8-byte float whose value, rounded to scale digits (cut to
// an integer for Cut), needs more than the 15 significant digits such a float keeps: the digits
// beyond may already have changed (in a number text or an arithmetic result with more digits
// than a float holds), so the value is refused rather than stored changed. An 8-byte integer is
// exact and passes; a float of 15 digits or fewer passes after one comparison. The type names
// the column's type in the failure ("numeric", "bigint").
std::string ExactnessCheck(const std::string& column, const std::string& type, int scale);
// The column constraint that refuses an infinity. (SQLite holds no NaN: it stores NULL for one.)
std::string FloatFitCheck(const std::string& column);
// The same for a column of Oracle numbers, which refuses a number of 1e126 or more.
std::string OracleNumberFitCheck(const std::string& column);
// The column constraint that refuses a number beyond the range of the integer type ("int",
// "smallint", "tinyint" or "bigint"); a fraction is cut off by the range, as the server
// truncates it. A bigint also refuses a float it cannot keep exactly (ExactnessCheck).
std::string IntegerFitCheck(const std::string& column, const std::string& type);
// The column constraint that refuses a number beyond low and high (SQL number texts), after
// rounding to scale digits (none for a negative scale), with the type's overflow (8115 for
// "money", "smallmoney", "real").
std::string RangeFitCheck(const std::string& column, const std::string& type,
                          const std::string& low, const std::string& high, int scale);
// The column constraint of a datetime column of the MS SQL personality that refuses a text that
// is no time (241) or a time out of the type's range (242), whatever wrote it, by the function
// vtl_datetime_fits, which fails with the server's error.
std::string DateTimeFitCheck(const std::string& column);
// The column constraint that refuses a text in a number column of the type ("int", "smallint",
// "tinyint", "bigint", "numeric" or "float"): a value that the column's affinity left a text
// is no number.
std::string NumberTextCheck(const std::string& column, const std::string& type);

// How a number column keeps only the digits its type holds: rounded to its scale (NUMERIC,
// DECIMAL, Oracle's NUMBER and integers), with the fraction cut off (SQL Server's integers), or
// a float rounded to scale significant digits (Oracle's NUMBER without a precision, a decimal
// type that the engine reckons in floats: 0.1 * 3 is 0.3).
enum class DigitRule { Round, Cut, Significant };
// The statements, each led by ";", that keep the column's stored numbers to the digits of its
// type after every insert and update, as the server converts a number to the column's type: a
// floating-point value is rounded to scale digits or has its fraction cut off, any number
// rounded to tens, hundreds, ... for a negative scale. The fit checks
// have refused what does not fit before. Table and column as SQL names, the table unqualified.
std::string DigitTriggers(const std::string& table, const std::string& column, DigitRule rule,
                          int scale);
// The statements, each led by ";", that keep a datetime column (small false) or a smalldatetime
// column (small true) to its type after every insert and update, as the server converts a value
// to it: a number of days since 1900-01-01 becomes that time, a time is rounded to the type's
// steps, and a text that is no time or a time beyond the type's range fails the statement with
// the server's error (by the function vtl_datetime_stored). These, and the bit triggers below,
// carry the names of the digit triggers, of which a column has one kind only.
std::string DateTimeTriggers(const std::string& table, const std::string& column, bool small);
// The statements, each led by ";", that keep a bit column to 0 and 1, as the server converts a
// number to bit: every number but 0 is 1.
std::string BitTriggers(const std::string& table, const std::string& column);
// The statements, each led by ";", that pad a value shorter than length characters in the
// column with blanks to that length after every insert and update, as both servers store a
// CHAR(length).
std::string PaddingTriggers(const std::string& table, const std::string& column, long long length);
// The statements, each led by ";", that check the column's values before each insert and update
// in place of its column constraints (checks: those constraints written for NEW.column), failing
// as SQLite fails them. A column that ALTER TABLE adds with a DEFAULT is checked so: SQLite
// would check the rows the table has with the default as their value.
std::string CheckTriggers(const std::string& table, const std::string& column,
                          const std::string& checks);
// The statements, each ending in ";", that drop the column's digit (datetime, bit), padding and
// check triggers, which SQLite requires before the column is dropped.
std::string DropDigitTriggers(const std::string& table, const std::string& column);
// Whether the trigger of the name (as stored) is one of the column's digit (datetime, bit),
// padding or check triggers above; table and column as stored, case ignored.
bool IsColumnTrigger(const std::string& name, const std::string& table, const std::string& column);
// The statements that give the trigger name (with its creation text sql), one of the above, the
// name for its table renamed from from to to, or for its column of the table renamed from from to
// to (names as stored, found in any case); nothing for another trigger. The column triggers so
// keep names of their table and column: a table or column of the old name can have them again.
std::string RenamedTableTrigger(const std::string& name, const std::string& sql,
                                const std::string& from, const std::string& to);
std::string RenamedColumnTrigger(const std::string& name, const std::string& sql,
                                 const std::string& table, const std::string& from,
                                 const std::string& to);

// The SQL text with the fit check of every VARCHAR, CHAR, NVARCHAR, NCHAR, DECIMAL, NUMERIC,
// FLOAT, REAL, DOUBLE, INT, SMALLINT, TINYINT, BIGINT and INTEGER (SQLite's own 8-byte integer)
// column of its CREATE TABLE and ALTER TABLE ... ADD [COLUMN] statements appended to the column's
// definition (the length of a character type 1 when none is given, precision and scale 18 and
// 0), and the text check of each number column; the digit triggers of the NUMERIC, DECIMAL and
// integer columns follow their statement; the rest unchanged.
std::string WithFitChecks(const std::string& sql);

enum class FitFailure { None, Text, Number, Float, Integer, NotANumber, Inexact };
// What a failed CHECK constraint, by SQLite's message, refused.
FitFailure FitFailureOf(std::string_view message);
// The type named by a failed Integer, NotANumber or Inexact check ("int", ..., "numeric",
// "float").
std::string FitFailureType(std::string_view message);

} // namespace platform::dbserver
