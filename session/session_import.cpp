// The bulk load of an export package's data file through the default connection's script.
#include "session/vantrel_user.h"

#include "database/connection_factory.h"
#include "database/import_command.h"
#include "database/vantrel_connection.h"

int CVANTRELUser::RunImportCommand(const char* dataFile, const char* schemaFile) {
    try {
        CImportCommand command;
        CVantrelConnection connection(this, database::kDefaultConnectionName);
        if (connection.GetBulkImportScript(command) != 0)
            return -1;
        command.SetDataFile(dataFile != nullptr ? dataFile : "");
        command.SetSchemaFile(schemaFile != nullptr ? schemaFile : "");
        return command.Execute(this);
    } catch (...) {
        return -1;
    }
}
