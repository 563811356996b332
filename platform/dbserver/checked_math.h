#pragma once
// The arithmetic that SQLite answers with NULL where the servers refuse the statement, per
// connection with the server's errors: vtl_divisor(x), the divisor of / and % that the
// translators write where it is no number other than zero (x itself, or the server's division
// by zero), and the math functions outside their domain (the square root of a negative, the
// logarithm of what is not positive, a negative number to a fraction, an arcsine or arccosine
// beyond 1) or beyond a float. MS SQL: SQRT, LOG (natural), LOG10, POWER, ASIN, ACOS; Oracle:
// SQRT, LN, LOG(m, n), POWER, ASIN, ACOS. Results are floats, as SQLite's own are. MS SQL's
// % is vtl_mod(a, b): the remainder with the divisor's fraction kept, zero refused. ROUND(x, n)
// is vtl_round(x, n) (MS SQL also vtl_round(x, n, cut)): half away from zero as the servers round
// a decimal, to tens, hundreds, ... for a negative n.

#include <string_view>

namespace platform::dbserver {

class ServerConnection;

// A number literal (digits, a point, an exponent) whose value is not zero (1e-400 is zero): a
// divisor that needs no vtl_divisor. The one test of a literal's zero.
bool IsNonZeroNumberLiteral(std::string_view literal);

void AttachMSSqlCheckedMath(ServerConnection& connection);
void AttachOracleCheckedMath(ServerConnection& connection);

} // namespace platform::dbserver
