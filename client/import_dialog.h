#pragma once
// The console client's import dialog, as a desktop client shows it: "ImportDlg" asks for the
// package to import and stores its path under ImportPackageFile of the import map, through the
// folder's "___Map" as a dialog does. The default (and the answer without a terminal) is the
// package the map already names (one the import was given by name), else the newest "*.zip" of
// the current folder, else the newest VANTREL_Export.ini one folder below.
// Called under the console client's lock.

#include "client/export_dialogs.h"

namespace client {

// The default package path; empty when there is none.
std::string NewestPackage();
// 0 stored; 1 cancelled; -1 without a folder or a package, or when it cannot be stored.
LONG ImportDialog(IVantrelFolder* folder, const std::string& map, const ShowLine& show,
                  const AskLine& ask);

} // namespace client
