// One package section into its staging table.
#include "exchange/load_staging_table.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "database/connection_base.h"
#include "database/connection_list.h"
#include "exchange/import_package.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "platform/xmlbulk/bulk_schema.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

#include <fstream>
#include <sstream>

namespace {

// The relation the schema file names; empty when the file is no schema the loader reads (the
// loader then refuses it itself).
std::string SchemaRelation(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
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

} // namespace

int LoadStagingTable(VTL_DB_WD* context, IniFile& ini, const std::string& mapName,
                     const char* sectionWord, const std::string& packageDirectory) {
    ISession* session = context != nullptr ? context->getCU() : nullptr;
    if (session == nullptr)
        return 2;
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
    if (section.table.empty() || section.schema.empty())
        return 2;
    // The later steps alter, update and read the table the section names: rows loaded into
    // another one would be missed there, or land in a table of another package.
    const std::string relation = SchemaRelation(schema);
    if (!relation.empty() && strcasecmp(relation.c_str(), section.table.c_str()) != 0) {
        errplog(8000, "%s: the schema's table %s is not the package's %s", schema.c_str(),
                relation.c_str(), section.table.c_str());
        return 2;
    }
    const int loaded = session->RunImportCommand(data.c_str(), schema.c_str());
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
