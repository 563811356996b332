#pragma once
// CAST(x AS type) of the Oracle personality to a sized type, per connection, in the translator's
// form vtl_ora_cast('type', x): NUMBER(p[, s]), NUMERIC, DECIMAL and INTEGER round to their
// scale and refuse a value beyond their precision (ORA-01438) or a text that is no number
// (ORA-01722); NUMBER without a precision keeps any scale and fails beyond NUMBER's range
// (ORA-01426), 0 below it; VARCHAR2(n), VARCHAR(n), NVARCHAR2(n) and CHAR(n) refuse a value of
// more than n characters (ORA-25137), CHAR(n) pads with blanks; DATE keeps a date and reads a text in the
// session's date format (YYYY-MM-DD [HH24:MI:SS], as TO_DATE without a format), a number is no
// DATE (ORA-00932). NULL stays NULL. Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachOracleCastFunction(ServerConnection& connection);

} // namespace platform::dbserver
