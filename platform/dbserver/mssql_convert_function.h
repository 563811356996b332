#pragma once
// CONVERT(type, value [, style]) of the MS SQL personality, per connection, in the translator's
// form vtl_convert('type', value [, style]): to the character types (a text cut to their
// length, a number too long for it "*" for an int and error 8115 for another number, char
// and nchar padded with blanks; a datetime in the date styles of server_datetime.h), to datetime
// and smalldatetime, and to the integer and decimal types. Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlConvertFunction(ServerConnection& connection);

} // namespace platform::dbserver
