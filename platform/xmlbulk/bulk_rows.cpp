// The rows of an export data file read against its mapping schema.
#include "platform/xmlbulk/bulk_rows.h"

#include "platform/com/ole_date.h"
#include "platform/xmlbulk/bulk_numbers.h"
#include "platform/xmlbulk/xml_input.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace platform::xmlbulk {

namespace {

bool IsDigits(const std::string& text, std::size_t from, std::size_t to) {
    if (from >= to)
        return false;
    for (std::size_t i = from; i < to; ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    return true;
}

bool NumericFits(const std::string& value, int precision, int scale) {
    const std::size_t start = value[0] == '-' || value[0] == '+' ? 1 : 0;
    const std::size_t point = value.find('.', start);
    const std::size_t whole = point == std::string::npos ? value.size() : point;
    const bool wholeDigits = whole == start || IsDigits(value, start, whole);
    const bool fraction = point == std::string::npos || IsDigits(value, point + 1, value.size());
    if (!wholeDigits || !fraction || (whole == start && point == std::string::npos))
        return false;
    std::size_t first = start;
    while (first < whole && value[first] == '0')
        ++first;
    return static_cast<int>(whole - first) <= precision - scale;
}

bool DateFits(const std::string& value) {
    if (value.size() != 10 || value[4] != '-' || value[7] != '-' || !IsDigits(value, 0, 4) ||
        !IsDigits(value, 5, 7) || !IsDigits(value, 8, 10))
        return false;
    com::DateParts parts;
    parts.year = std::atoi(value.substr(0, 4).c_str());
    parts.month = std::atoi(value.substr(5, 2).c_str());
    parts.day = std::atoi(value.substr(8, 2).c_str());
    DATE date = 0;
    return com::DateFromParts(parts, &date);
}

std::string Where(std::size_t row, const std::string& column) {
    return "row " + std::to_string(row) + (column.empty() ? "" : ", column " + column) + ": ";
}

// The value in quotes for a refusal, a long one cut with its length: the refusal is shown to
// the user and written to the log.
std::string Quoted(const std::string& value) {
    constexpr std::size_t kShown = 40;
    if (value.size() <= kShown)
        return "\"" + value + "\"";
    return "\"" + value.substr(0, kShown) + "...\" (" + std::to_string(value.size()) +
           " characters)";
}

} // namespace

bool ValueFits(const BulkColumn& column, const std::string& value) {
    switch (column.kind) {
    case BulkColumn::Kind::Text:
        return static_cast<int>(value.size()) <= column.length;
    case BulkColumn::Kind::Int:
        return WholeNumberIn(value, INT32_MIN, INT32_MAX).has_value();
    case BulkColumn::Kind::BigInt:
        return WholeNumberIn(value, INT64_MIN, INT64_MAX).has_value();
    case BulkColumn::Kind::Float:
        return FloatingNumber(value).has_value();
    case BulkColumn::Kind::Numeric:
        return !value.empty() && NumericFits(value, column.precision, column.scale);
    case BulkColumn::Kind::Date:
        return DateFits(value);
    }
    return false;
}

std::optional<BulkRows> ReadBulkRows(const std::string& text, const BulkSchema& schema,
                                     std::string& error) {
    pugi::xml_document document;
    if (!ParseXmlInput(text, document, error))
        return std::nullopt;
    const pugi::xml_node data = document.child("QEL_SYSTEMS").child("VANTREL").child("DATA");
    if (!data) {
        error = "no QEL_SYSTEMS, VANTREL, DATA";
        return std::nullopt;
    }
    BulkRows read;
    std::size_t number = 0;
    for (const pugi::xml_node row : data.children()) {
        if (row.type() != pugi::node_element)
            continue;
        ++number;
        if (std::string(row.name()) != "ROW") {
            error = Where(number, "") + "the element " + row.name() + " in place of a ROW";
            return std::nullopt;
        }
        BulkRow values(schema.columns.size());
        std::vector<bool> seen(schema.columns.size(), false);
        for (const pugi::xml_node field : row.children()) {
            if (field.type() != pugi::node_element)
                continue;
            const std::string name = field.name();
            const BulkColumn* column = schema.Find(name);
            if (column == nullptr) {
                if (std::find(read.skipped.begin(), read.skipped.end(), name) == read.skipped.end())
                    read.skipped.push_back(name);
                continue;
            }
            const std::size_t index = static_cast<std::size_t>(column - schema.columns.data());
            std::string value;
            if (!ElementText(field, value, error)) {
                error = Where(number, column->name) + error;
                return std::nullopt;
            }
            if (seen[index]) {
                error = Where(number, column->name) + "the field twice";
                return std::nullopt;
            }
            seen[index] = true;
            if (value.empty() && column->kind != BulkColumn::Kind::Text)
                continue;
            if (!ValueFits(*column, value)) {
                error = Where(number, column->name) + "the value " + Quoted(value) +
                        " does not fit " + ColumnTypeText(*column, false);
                return std::nullopt;
            }
            values[index] = std::move(value);
        }
        read.rows.push_back(std::move(values));
    }
    return read;
}

} // namespace platform::xmlbulk
