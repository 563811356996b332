#pragma once
// Whether the database's key table can still hand out the keys an element import draws (its log
// rows and the writes of its statuses), asked before the import copies anything: an import the
// key range cannot hold whole is refused whole, never left half done with its elements lacking
// their owners and rights. The key table is moved on in a transaction that is rolled back, so
// the database's own bound (the installation's key range) answers, and no key is used up. The
// session's calling thread.

#include <string>

struct ISession;

namespace exchange {

// The keys the import of one element may draw at most: its import log row, its status with the
// default ownership, the entry of its status with its rights and its moves along Import
// transitions, each with its log row, and room for the configured ImportElement.
inline constexpr long long kKeysPerImportedElement = 8;

// True when the key table can move count keys further; false with the database's reason in
// reason when it refuses (or cannot be asked).
[[nodiscard]] bool KeysLeft(ISession& session, long long count, std::string& reason);

} // namespace exchange
