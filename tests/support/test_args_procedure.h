#pragma once
// The server procedure test_args(@a VARCHAR(40) = NULL, @b INT = NULL) of the statement tests:
// each call records its values as "a|b" (NULL as "-") in TestArgsCalls(). The tests run one per
// process on one thread, so the record is plain process state.

#include <string>
#include <vector>

namespace testsupport {

// The statements that declare test_args to a database's procedure catalogue.
extern const char* const kDeclareTestArgs;

// Registers test_args with the server; each call answers the result.
void RegisterTestArgs(int result);

// The calls recorded since the last clear, oldest first.
std::vector<std::string>& TestArgsCalls();

} // namespace testsupport
