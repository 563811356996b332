#pragma once
// The import part of the demonstration session: the export's archive copied into a second fresh
// demo database, whose key table is moved on first; the package unpacked and executed (the
// summary counts and the staged statuses), every master element imported with its structure,
// the imported link and the import folder record shown, and the same archive refused again.

#include <string>

// The archive's path (empty: the export made none, nothing is shown).
void ShowImport(const std::string& archive);
