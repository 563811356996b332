#pragma once
// The conditions part of the demonstration session: conditions compiled and evaluated against a
// record of the demo database through its working-data context, and a condition that does not
// compile, with its error code and text.

void ShowConditions();
