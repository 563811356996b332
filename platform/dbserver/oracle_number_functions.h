#pragma once
// The number functions of the Oracle personality, per connection: MOD(m, n) (the sign of m; m
// itself for n = 0), BITAND(a, b) of integers, and vtl_ora_number(x), x read as a number as
// Oracle converts a text (ORA-01722 for a text that is none, ORA-01426 beyond NUMBER's range), and vtl_ora_multiply(a, b), a
// product whose factors are no small integer literals, and vtl_ora_divide(a, b), the quotient,
// exact where an integer beyond a float's meets a float (exact_arithmetic.h). Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachOracleNumberFunctions(ServerConnection& connection);

} // namespace platform::dbserver
