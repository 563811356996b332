#pragma once
// The native error number of a connection's first provider error, for the record writes that
// report a database error raised while their statement list ran, and its description made the
// thread's current error, so that the caller of a refused write can tell the server's reason.
// Throws nothing.

#include "platform/ado/connection.h"

// The native number of the first entry of the connection's error collection; 0 when the
// collection is empty or the connection is null or not open.
LONG GetFirstNativeError(_Connection* connection);

// Makes the description of the connection's first provider error the calling thread's current
// error information; when the collection is empty or the connection is null or not open, a text
// that names the result the server's procedure answered.
void KeepFirstErrorAsCurrent(_Connection* connection, HRESULT result);
