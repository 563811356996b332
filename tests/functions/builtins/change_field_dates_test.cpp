// "___ChangeField" of a date before 1753 on both personalities: Oracle stores dates from 4712 BC,
// MS SQL Server's datetime begins in 1753 and refuses it.
#include "builtins_on_database.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using builtinstest::BuiltinsOnDatabase;

class ChangeFieldDatesTest : public BuiltinsOnDatabase {
protected:
    void SetUp() override {
        BuiltinsOnDatabase::SetUp();
        ActAs("GW");
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, ChangeFieldDatesTest, testing::Bool(),
                         builtinstest::PersonalityName);

TEST_P(ChangeFieldDatesTest, ADateBefore1753IsStoredWhereTheServerHasIt) {
    const bool oracle = GetParam();
    CComPtr<IRecordBuffer> record = Stored(1);
    ASSERT_NE(record, nullptr);
    std::unique_ptr<VTL_DB_WD> context = Context(record);
    EXPECT_EQ(Call(context.get(), "___ChangeField", "RELEASED=1700-06-01"), oracle ? 0 : -1);
    // Oracle matches no DATE by a pattern, as it would convert it by the session's format.
    EXPECT_EQ(Rows(oracle ? "SELECT COUNT(*) FROM DEMO_DOCUMENT WHERE QELKEY = 1 AND "
                            "RELEASED = DATE '1700-06-01'"
                          : "SELECT COUNT(*) FROM DEMO_DOCUMENT WHERE QELKEY = 1 AND "
                            "RELEASED < '1753-01-01'"),
              oracle ? "1" : "0");
}

} // namespace
