#pragma once
// The text functions of the Oracle personality, per connection: UPPER, LOWER (code page 1252
// letters), CHR, || (vtl_ora_concat: NULL as an empty text, a number as TO_CHAR writes it),
// REPLACE, LIKE as Oracle matches
// (with case),
// the shared tables' collation NOCASE, as on MS SQL so both read one index alike, and the
// collation vtl_blank_padded (texts compared as if padded with blanks to one length). Throws.

namespace platform::dbserver {

class ServerConnection;

void AttachOracleTextFunctions(ServerConnection& connection);

} // namespace platform::dbserver
