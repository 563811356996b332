// Export data files as the bulk loader reads them against a fixed schema: any bytes are read or
// refused without a crash, and every row read has one value per column, each fitting it.
#include "platform/xmlbulk/bulk_rows.h"

#include <cstdlib>
#include <string>

namespace {

const platform::xmlbulk::BulkSchema& FixedSchema() {
    static const platform::xmlbulk::BulkSchema schema = [] {
        using Kind = platform::xmlbulk::BulkColumn::Kind;
        platform::xmlbulk::BulkSchema fixed;
        fixed.relation = "QEL_EXP_1_0";
        fixed.keys = {"QELKEY"};
        fixed.columns = {
            {"QELKEY", Kind::Numeric, 18, 5, 0},  {"NAME", Kind::Text, 0, 0, 40},
            {"CREATED", Kind::Date, 0, 0, 0},     {"QEL_IMP_STATUS", Kind::Int, 0, 0, 0},
            {"FILE_SIZE", Kind::BigInt, 0, 0, 0}, {"NUMBER1", Kind::Float, 0, 0, 0}};
        return fixed;
    }();
    return schema;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::xmlbulk::BulkSchema& schema = FixedSchema();
    std::string error;
    const auto rows = platform::xmlbulk::ReadBulkRows(text, schema, error);
    if (!rows)
        return error.empty() ? (std::abort(), 0) : 0;
    for (const auto& row : rows->rows) {
        if (row.size() != schema.columns.size())
            std::abort();
        for (std::size_t i = 0; i < row.size(); ++i)
            if (row[i] && !platform::xmlbulk::ValueFits(schema.columns[i], *row[i]))
                std::abort();
    }
    return 0;
}
