#pragma once
// The text functions of the MS SQL personality, per connection: UPPER and LOWER folding the
// letters of code page 1252, LEN without trailing blanks, CHAR(n) as the code page 1252
// character (registered as vtl_char), CHARINDEX and REPLACE without case, SUBSTRING counting
// the positions before the first, LEFT and RIGHT (vtl_left, vtl_right) failing a negative length,
// DATALENGTH in the server's bytes (a second argument, the bytes of a character: 2 for a national
// text), ASCII as the code page 1252 code, ISNUMERIC, STR as the server writes a number into a
// text, PATINDEX with the LIKE of the default collation, LIKE and the collation NOCASE as the
// server's default collation compares (1252 letters without case; the collation ignores trailing
// blanks; LIKE has the server's [sets]). Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlTextFunctions(ServerConnection& connection);

} // namespace platform::dbserver
