#pragma once
// The console client's export dialogs, as a desktop client shows them: "ExportLinkDlg" lets the
// user choose the element types an export follows, "ExportConfirmDlg" the package's folder, name
// and description. Both read and fill the export data object through the folder's interface, as a
// dialog does: "#(Map ...)" through Substitute, "___Map" through CallFunction. They print what
// they show and ask through the client's question function (a blank answer takes the default,
// "cancel" cancels). Called under the console client's lock.

#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/win_types.h"

#include <functional>
#include <string>

namespace client {

using ShowLine = std::function<void(const std::string& line)>;
// The answer to the question; empty for the default.
using AskLine =
    std::function<std::string(const std::string& question, const std::string& fallback)>;

// Lists the available element types with their structure values and asks which to follow (by
// default all); makes two maps under generated names, sets EntityTypes (the chosen types and
// their values) and EntityTypesAll (the same types): 0; 1 cancelled; -1 without a folder.
LONG ExportLinkDialog(IVantrelFolder* folder, const std::string& object, const ShowLine& show,
                      const AskLine& ask);
// Shows the export's description and counts and asks for the output folder (default: the
// current folder), the name (default "export") and a description (default empty); sets
// outputDirectory, outputFileName and exportDesc: 0; 1 cancelled; -1 without a folder.
LONG ExportConfirmDialog(IVantrelFolder* folder, const std::string& object, const ShowLine& show,
                         const AskLine& ask);

} // namespace client
