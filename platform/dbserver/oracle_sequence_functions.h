#pragma once
// Oracle's sequences in the table vtl_sequences (a row per sequence: its name, the number its
// NEXTVAL gives next, its increment), which the translation of CREATE SEQUENCE makes when it is
// missing: vtl_create_sequence(name, start, increment) (ORA-00955 for a name in use),
// vtl_drop_sequence(name), vtl_nextval(name) and vtl_currval(name) (ORA-02289 for a sequence that
// does not exist). The connection-local table vtl_sequence_session holds the number each
// sequence's last NEXTVAL gave this session, its CURRVAL (ORA-08002 before the first; emptied
// when a pooled connection is given to its next user). A number handed out stays handed out when
// the statement's transaction rolls back, as on the server: the counter is kept outside it
// (counter_store.h).
// Registered per connection; a call runs on the connection's thread.

namespace platform::dbserver {

class ServerConnection;

void AttachOracleSequenceFunctions(ServerConnection& connection);

} // namespace platform::dbserver
