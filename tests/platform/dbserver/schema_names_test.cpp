/*
 * Checks the look-up of table, view and column names on a server connection, which takes a name in
 * whatever letter case and gives back the spelling used when the object was created. Statements
 * run on a connection change the schema, and the SchemaNames object of the first connection is
 * asked around them. Since that object keeps answers between calls, the tests repeat their
 * questions and also change the schema from a second connection.
 */
#include "platform/dbserver/schema_names.h"
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace servertest;

class SchemaNamesTest : public ServerTest {};

// Turns a missing name into "(none)", so that hits and misses can stand in one table of expected
// texts.
std::string Shown(const std::optional<std::string>& name) {
    return name ? *name : "(none)";
}

TEST_F(SchemaNamesTest, NamesAreTheSchemasSpellingWhateverTheCaseAsked) {
    auto connection = Open();
    Run(*connection, "CREATE TABLE Orders (OrderNo INT, Customer VARCHAR(20))");
    Run(*connection, "CREATE VIEW OpenOrders AS SELECT OrderNo FROM Orders");
    SchemaNames& names = connection->schema_names();
    struct Case {
        const char* object;
        const char* column; // null: the object alone
        const char* want;
    };
    const Case kCases[] = {
        {"ORDERS", nullptr, "Orders"},        {"openorders", nullptr, "OpenOrders"},
        {"Missing", nullptr, "(none)"},       {"Orders", "CUSTOMER", "Customer"},
        {"OpenOrders", "orderno", "OrderNo"}, {"OpenOrders", "Customer", "(none)"},
        {"Missing", "OrderNo", "(none)"},
    };
    for (int round = 0; round < 2; ++round) { // the second round is answered from what was kept
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.object) + "/" + (c.column ? c.column : "") + " round " +
                         std::to_string(round));
            EXPECT_EQ(Shown(c.column ? names.Column(c.object, c.column) : names.Object(c.object)),
                      c.want);
        }
    }
}

TEST_F(SchemaNamesTest, AChangedSchemaIsSeenAtTheNextLookUp) {
    auto connection = Open();
    auto other = Open();
    Run(*connection, "CREATE TABLE Orders (OrderNo INT)");
    // The reference is taken once, before the changes, so the same object has to notice them.
    SchemaNames& names = connection->schema_names();
    // These look-ups come first so that one hit and two misses may be kept; the changes below
    // overturn each of them.
    EXPECT_EQ(Shown(names.Object("ORDERS")), "Orders");
    EXPECT_EQ(Shown(names.Column("Orders", "customer")), "(none)");
    EXPECT_EQ(Shown(names.Object("Items")), "(none)");

    // Changes by another connection.
    Run(*other, "ALTER TABLE Orders ADD Customer VARCHAR(20)");
    EXPECT_EQ(Shown(names.Column("Orders", "customer")), "Customer");
    Run(*other, "CREATE TABLE Items (ItemNo INT)");
    EXPECT_EQ(Shown(names.Object("Items")), "Items");
    Run(*other, "DROP TABLE Orders");
    EXPECT_EQ(Shown(names.Object("ORDERS")), "(none)");

    // A connection-local table of the same name stands before the main database's for columns.
    connection->ExecuteInternal("CREATE TEMP TABLE Items (TempNo INT)");
    // While the temporary Items exists it hides the main table's columns entirely: ItemNo is not
    // found again until the temporary table is dropped.
    EXPECT_EQ(Shown(names.Column("Items", "tempno")), "TempNo");
    EXPECT_EQ(Shown(names.Column("Items", "itemno")), "(none)");
    connection->ExecuteInternal("DROP TABLE temp.Items");
    EXPECT_EQ(Shown(names.Column("Items", "itemno")), "ItemNo");
}

} // namespace
