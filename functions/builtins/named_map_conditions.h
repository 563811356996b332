#pragma once
// The condition function "Mapexist" of the named maps: with one argument whether the map (its
// name upper-cased) exists in the registry of the context's session, with two whether it also
// holds the key; false without a working-data context.

// Registers both forms in the process-wide registry of condition functions (again: nothing).
void RegisterMapexist();
