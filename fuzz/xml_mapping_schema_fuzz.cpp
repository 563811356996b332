// Mapping schemas as the bulk loader reads them: any bytes are read or refused without a crash,
// and a schema read names a staging table, declares each column once with a known type, and
// names declared columns as its keys; the table definition made of it holds only those names.
#include "platform/dbserver/staging_table_name.h"
#include "platform/xmlbulk/bulk_schema.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool oracle : {false, true}) {
        std::string error;
        const auto schema = platform::xmlbulk::ReadBulkSchema(text, oracle, error);
        if (!schema) {
            if (error.empty())
                std::abort();
            continue;
        }
        if (!platform::dbserver::IsStagingTableName(schema->relation) || schema->keys.empty())
            std::abort();
        for (const std::string& key : schema->keys)
            if (schema->Find(key) == nullptr)
                std::abort();
        for (const auto& column : schema->columns) {
            if (column.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789_") != std::string::npos ||
                schema->Find(column.name) != &column)
                std::abort();
            if (platform::xmlbulk::ColumnTypeText(column, oracle).empty())
                std::abort();
        }
    }
    return 0;
}
