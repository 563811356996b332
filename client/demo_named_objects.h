#pragma once
// The named-objects part of the demonstration session: a named selection filled and dumped, a
// named record made, set and inserted, and a client's record kept under a generated name through
// the session's client interface.

void ShowNamedObjects();
