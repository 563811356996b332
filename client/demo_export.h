#pragma once
// The export part of the demonstration session: the demo's parts "Export demo 1" and "Export demo
// 2" linked and selected, the export data object made by "___ExportDlg" (the client's dialog takes
// its defaults), the collection's counts, the package written into the demo's folder with its
// files, ini and archive, and the data object freed.

#include <string>

// The archive's path; empty when the export made none.
std::string ShowExport();
