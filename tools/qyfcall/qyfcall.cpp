// The plug-in library "qyfcall.so" (the installation's "qyfcall.dll"): the function QYF_CALL,
// which runs the one command of the two bulk-import scripts of the import,
//   <script> IMPORTXML '<connect string>' "<schema file>" "<data file>"
// with "QELDMsSqlBulkImport.qyf" or "QELDOracleBulkImport.qyf", through the module's bulk loader.
// Its result is the loader's; any other script or command answers -1 with a line. Every line
// goes to the system's log callback; none shows the connect string.
#include "interfaces/dll_callback_block.h"
#include "platform/xmlbulk/xml_bulk_load.h"

#include <strings.h>

#include <string>

namespace {

DllFunctionDescriptor qyfCall = {nullptr, "QYF_CALL",
                                 "Runs a bulk-import script command of the import", nullptr, 0};
DllFunctionDescriptor* functions[] = {&qyfCall, nullptr};

struct ImportCommand {
    std::string connect;
    std::string schema;
    std::string data;
};

// The command's parts; false for any other script or command. The files are the last two
// double-quoted texts; the connect string lies between the first single quote and the one in
// front of the schema file, so a quote in a password does not end it.
bool ReadCommand(const std::string& text, ImportCommand& command) {
    const std::size_t scriptEnd = text.find(' ');
    if (scriptEnd == std::string::npos)
        return false;
    const std::string script = text.substr(0, scriptEnd);
    if (strcasecmp(script.c_str(), "QELDMsSqlBulkImport.qyf") != 0 &&
        strcasecmp(script.c_str(), "QELDOracleBulkImport.qyf") != 0)
        return false;
    const std::string lead = " IMPORTXML '";
    if (text.compare(scriptEnd, lead.size(), lead) != 0 || text.size() < 2 || text.back() != '"')
        return false;
    const std::size_t dataStart = text.rfind('"', text.size() - 2);
    if (dataStart == std::string::npos || dataStart < 2 || text[dataStart - 1] != ' ' ||
        text[dataStart - 2] != '"')
        return false;
    const std::size_t schemaStart = text.rfind('"', dataStart - 3);
    const std::size_t connectStart = scriptEnd + lead.size();
    if (schemaStart == std::string::npos || schemaStart < connectStart + 2 ||
        text.compare(schemaStart - 2, 2, "' ") != 0)
        return false;
    command.connect = text.substr(connectStart, schemaStart - 2 - connectStart);
    command.schema = text.substr(schemaStart + 1, dataStart - 2 - schemaStart - 1);
    command.data = text.substr(dataStart + 1, text.size() - dataStart - 2);
    return true;
}

void Log(DllCallbackBlock* block, const std::string& line) {
    if (block != nullptr && block->log != nullptr)
        block->log(block->context, "QYF_CALL", line.c_str());
}

} // namespace

extern "C" {

void QEL_Identify(DllFunctionDescriptor*** table, void**, const char** title,
                  const char** information) {
    *table = functions;
    *title = "VANTREL bulk-import scripts";
    *information = "QYF_CALL: the bulk-import scripts of the import";
}

int QYF_CALL(DllCallbackBlock* block, const char* argument, const char*) {
    ImportCommand command;
    const std::string text = argument != nullptr ? argument : "";
    if (!ReadCommand(text, command)) {
        const std::string shown = text.substr(0, text.find(' '));
        Log(block,
            "only the bulk-import scripts' IMPORTXML command runs here, not \"" + shown + " ...\"");
        return -1;
    }
    return platform::xmlbulk::XmlBulkLoad(command.connect, command.schema, command.data,
                                          [block](const std::string& line) { Log(block, line); });
}
}
