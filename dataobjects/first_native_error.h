#pragma once
// The native error number of a connection's first provider error, for the record writes that
// report a database error raised while their statement list ran. Throws nothing.

#include "platform/ado/connection.h"

// The native number of the first entry of the connection's error collection; 0 when the
// collection is empty or the connection is null or not open.
LONG GetFirstNativeError(_Connection* connection);
