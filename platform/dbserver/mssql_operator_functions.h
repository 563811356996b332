#pragma once
// The binary + and - of Transact-SQL whose operand types the statement does not show, per
// connection as vtl_add(a, b) and vtl_subtract(a, b): decided by the values as the server decides
// by the types (texts join, datetimes add days, numbers add; a text that holds no number fails as
// the server's conversion fails, never a silent number); vtl_int(x), a result of the server's
// int arithmetic (sums and products of ints, SUM of an int column), which fails beyond the int
// range (8115); vtl_bigint(x) and vtl_float(x), likewise of bigint and float arithmetic;
// vtl_multiply(a, b), a product whose factors are no small integer literals, and
// vtl_divide(a, b), a quotient likewise or with a decimal; vtl_bit_xor(a, b), the exclusive or
// of integers (402 for another value). An integer beyond the integers a float
// holds meets a float exactly (exact_arithmetic.h). Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlOperatorFunctions(ServerConnection& connection);

} // namespace platform::dbserver
