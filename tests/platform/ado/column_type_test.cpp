#include "platform/ado/column_type.h"

#include <gtest/gtest.h>

namespace {

using platform::ado::ColumnType;
using platform::ado::ColumnTypeOfDeclaration;

// Oracle's own type names describe their columns as the standard names do; a NUMBER without
// precision is not given a scale that would round its values.
TEST(ColumnTypeTest, OracleTypeNamesDescribeTheirColumns) {
    struct Case {
        const char* declared;
        DataTypeEnum type;
        LONG size;
        BYTE precision;
        BYTE scale;
    };
    const Case kCases[] = {
        {"VARCHAR2(40)", adVarChar, 40, 255, 255},   {"varchar2 (12)", adVarChar, 12, 255, 255},
        {"NVARCHAR2(10)", adVarWChar, 10, 255, 255}, {"NUMBER(10,2)", adNumeric, 19, 10, 2},
        {"NUMBER(5)", adNumeric, 19, 5, 0},          {"NUMBER", adVarWChar, 4000, 255, 255},
        {"VARCHAR(40)", adVarChar, 40, 255, 255},    {"NUMERIC(10,2)", adNumeric, 19, 10, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.declared);
        const ColumnType type = ColumnTypeOfDeclaration(c.declared);
        EXPECT_EQ(type.type, c.type);
        EXPECT_EQ(type.defined_size, c.size);
        EXPECT_EQ(type.precision, c.precision);
        EXPECT_EQ(type.scale, c.scale);
    }
}

} // namespace
