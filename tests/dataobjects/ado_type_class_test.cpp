#include "dataobjects/ado_type_class.h"

#include <gtest/gtest.h>

namespace {

TEST(AdoTypeClass, NumericCodes) {
    for (int type = -1; type < 300; ++type) {
        const bool numeric = type == 4 || type == 5 || type == 14 || type == 131 || type == 139;
        EXPECT_EQ(is_ado_numeric(type), numeric) << type;
    }
}

} // namespace
