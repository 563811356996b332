#pragma once
// IDENTITY columns of the MS SQL personality. The table vtl_identity (made by the translation of
// CREATE TABLE) holds each identity column's table, seed, increment and last value; the
// connection-local table vtl_identity_session holds this session's IDENTITY_INSERT settings and
// last identity values (emptied when a pooled connection is given to its next user). Functions:
// vtl_identity_next(table) (the next value, for a row inserted without one), vtl_identity_new(
// table) (a table made anew starts at its seed), vtl_identity_given(table, value) (an explicit
// value: 544 unless IDENTITY_INSERT is ON for the table), vtl_identity_kept(column) (8102: an
// identity column is not updated), vtl_identity_insert(table, on) (SET IDENTITY_INSERT; 8106 for
// a table without identity, 8107 while another table has it ON), vtl_last_identity() for
// @@IDENTITY, SCOPE_IDENTITY() and IDENT_CURRENT('table'). A value handed out stays handed out
// when the statement's transaction rolls back, as on the server: the counter is kept outside it
// (counter_store.h). Registered per connection; a call runs on the connection's thread.

namespace platform::dbserver {

class ServerConnection;

void AttachMSSqlIdentityFunctions(ServerConnection& connection);

} // namespace platform::dbserver
