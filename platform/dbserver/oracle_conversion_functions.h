#pragma once
// The conversion functions of the Oracle personality, per connection: TO_CHAR of a number (as
// Oracle writes it, or by a format of 9, 0, ".", "D", ",", "G" and "FM") and of a date (by a
// format of YYYY, YY, MM, MON, MONTH, DD, DY, DAY, HH24, HH12, HH, MI, SS, AM and PM, quoted texts
// and punctuation; "DD-MON-RR" without one), TO_NUMBER of a text (ORA-01722 for one that is no
// number; with a format model as oracle_number_format.h reads it), DECODE (NULL matches NULL; a
// number search compares numbers), LPAD, RPAD, INITCAP, TRANSLATE, INSTR with a start and an
// occurrence (counted backwards from a negative start), ADD_MONTHS (the last day of a month stays
// the last day). Throws ServerError.

#include <string>

struct sqlite3_value;

namespace platform::dbserver {

class ServerConnection;

// A number as Oracle writes it without a format, as TO_CHAR(n) and the implicit conversion to a
// text write it: no exponent, no trailing zeros, no zero before the point (0.5 is ".5").
std::string OracleNumberText(sqlite3_value* value);

void AttachOracleConversionFunctions(ServerConnection& connection);

} // namespace platform::dbserver
