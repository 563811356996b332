#pragma once
// The folder part of the demonstration session: the demo table's fields as its folder describes
// them, and one record read back by its key and by its record id.

void ShowFolder();
