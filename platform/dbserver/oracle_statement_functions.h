#pragma once
// The statements of the Oracle personality that are no SQLite statements, as the translator
// writes them, per connection: CALL name(args) as vtl_call('name', args), which runs the
// procedure or function of the connected user's schema with the values given, and ALTER USER u
// IDENTIFIED BY p as vtl_alter_user('u', 'p'), which gives the connected login a new password
// (another user's is refused: insufficient privileges); ALTER TABLE a RENAME TO b followed by
// vtl_table_renamed('a', 'b'), which gives the table's column triggers names of b, and ALTER
// TABLE t RENAME COLUMN a TO b followed by vtl_column_renamed('t', 'a', 'b'), which gives the
// column's triggers names of b; vtl_modify_refused(number, owner), which fails an ALTER TABLE ...
// MODIFY that the table's rows forbid with Oracle's error of the number. Throws ServerError.

namespace platform::dbserver {

class ServerConnection;

void AttachOracleStatementFunctions(ServerConnection& connection);

} // namespace platform::dbserver
