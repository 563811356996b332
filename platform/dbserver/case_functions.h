#pragma once
// upper(x), lower(x) and the collation NOCASE after the letters of code page 1252, as both
// servers compare and convert texts, registered per connection (a call runs on the connection's
// thread). Throws ServerError. Whoever writes the server's tables through a handle of its own
// (the database set-up) attaches them too, so that the keys of the indexes on upper-cased and
// case-blind columns are the ones the server computes.
// NOCASE orders in one of two ways: by the folded characters' code points (Oracle's installations)
// or by letters as MS SQL Server's default collation sorts them (letter_order.h). A database
// records in its user_version the letter order its indexes were built in (0: code points);
// attaching the letter order rebuilds the indexes of NOCASE once when the record differs, so
// that a database made before, or under another collator version, is searched in the order its
// indexes hold.

struct sqlite3;

namespace platform::dbserver {

class ServerConnection;

enum class CaseBlindOrder { CodePoints, Letters };

void AttachCaseFunctions(ServerConnection& connection, CaseBlindOrder order);
void AttachCaseFunctions(sqlite3* db, CaseBlindOrder order);
// In the order the database records.
void AttachCaseFunctions(sqlite3* db);

} // namespace platform::dbserver
