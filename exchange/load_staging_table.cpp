// One package section into its staging table.
#include "exchange/load_staging_table.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/ini_file.h"
#include "database/connection_base.h"
#include "database/connection_list.h"
#include "exchange/import_package.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "platform/os/disk_path.h"
#include "platform/xmlbulk/bulk_schema.h"
#include "script/plugin_log_lines.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

#include <fstream>
#include <sstream>

namespace {

// The relation the schema file names; empty when the file is no schema the loader reads (the
// loader then refuses it itself).
std::string SchemaRelation(const std::string& path) {
    std::ifstream in(platform::os::DiskPath(path.c_str()), std::ios::binary);
    if (!in)
        return "";
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    for (const bool oracle : {false, true})
        if (const auto schema = platform::xmlbulk::ReadBulkSchema(text.str(), oracle, error))
            return schema->relation;
    return "";
}

const char* Written(IniFile& ini, const char* section, const char* key) {
    const char* value = ini.Get(section, key);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Why a key of the section reads as empty: it is missing, or its value is no name the import
// takes (a file outside the package, a table of the system); empty when it was read.
std::string KeyProblem(IniFile& ini, const char* section, const char* key, const std::string& read,
                       const char* refusal) {
    if (!read.empty())
        return "";
    const char* written = Written(ini, section, key);
    return written == nullptr ? std::string("no ") + key
                              : std::string(key) + "=" + written + " " + refusal;
}

} // namespace

int LoadStagingTable(VTL_DB_WD* context, IniFile& ini, const std::string& mapName,
                     const char* sectionWord, const std::string& packageFile,
                     std::string& problem) {
    problem.clear();
    ISession* session = context != nullptr ? context->getCU() : nullptr;
    if (session == nullptr)
        return 2;
    const std::string packageDirectory = exchange::PackageDirectory(packageFile);
    const exchange::ImportSection section = exchange::ReadImportSection(ini, sectionWord);
    const std::string data = section.data.empty() ? "" : packageDirectory + section.data;
    const std::string schema = section.schema.empty() ? "" : packageDirectory + section.schema;
    if (INamedMaps* maps = session->GetNamedMaps()) {
        std::string name = mapName;
        base::ansi_upper(name);
        const std::string word = sectionWord;
        maps->SetValue(name, word + "_Data", data);
        maps->SetValue(name, word + "_Schema", schema);
        maps->SetValue(name, word + "_Table", section.table);
    }
    if (section.table.empty() || section.schema.empty() || section.data.empty()) {
        // A section the export wrote names all three; one it did not write names none.
        if (Written(ini, sectionWord, "TableName") == nullptr &&
            Written(ini, sectionWord, "Schema") == nullptr &&
            Written(ini, sectionWord, "Data") == nullptr)
            return 2;
        problem = packageFile + ": [" + sectionWord + "]";
        const char* separator = " ";
        for (const std::string& key :
             {KeyProblem(ini, sectionWord, "TableName", section.table, "names no staging table"),
              KeyProblem(ini, sectionWord, "Schema", section.schema,
                         "names no file of the package"),
              KeyProblem(ini, sectionWord, "Data", section.data, "names no file of the package")})
            if (!key.empty()) {
                problem += separator + key;
                separator = ", ";
            }
        return 2;
    }
    // The later steps alter, update and read the table the section names: rows loaded into
    // another one would be missed there, or land in a table of another package.
    const std::string relation = SchemaRelation(schema);
    if (!relation.empty() && strcasecmp(relation.c_str(), section.table.c_str()) != 0) {
        problem =
            schema + ": the schema's table " + relation + " is not the package's " + section.table;
        return 2;
    }
    // The loader tells why it refuses a file in the lines it logs; the last one is the refusal.
    PluginLogLines lines;
    const int loaded = session->RunImportCommand(data.c_str(), schema.c_str());
    if (loaded != 0 && loaded != 1)
        problem = !lines.Lines().empty()
                      ? lines.Lines().back()
                      : data + ": the bulk load answered " + std::to_string(loaded);
    // The new table gets the owner dbo, which only MS SQL knows; a load that made no table and a
    // database without the procedure have nothing to change.
    const CConnectionBase* entry = session->GetConnectionHandles().GetConnectionById(-1);
    if (loaded == 0 && entry != nullptr &&
        entry->GetProviderKind() != CConnectionBase::kProviderOracle) {
        const std::string owner = "sp_changeobjectowner '" + section.table + "', 'dbo'";
        session->ExecuteSQLCommand(context, owner.c_str());
    }
    return loaded;
}
