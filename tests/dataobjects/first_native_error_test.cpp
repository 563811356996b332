/*
 * Follows one ADO connection from closed to open to a failed statement and checks the number
 * GetFirstNativeError gives at each stage; without a connection or an error it is 0.
 */
#include "dataobjects/first_native_error.h"

#include "platform/com/com_error.h"
#include "support/database_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(FirstNativeErrorTest, TheFirstProviderErrorOfAnOpenConnectionGivesTheNumber) {
    testsupport::TestDatabase db;
    _ConnectionPtr connection;
    ASSERT_TRUE(SUCCEEDED(connection.CreateInstance("ADODB.Connection")));
    EXPECT_EQ(GetFirstNativeError(connection), 0); // not open
    connection->Open(CComBSTR(db.ConnectString()), nullptr, nullptr, -1);
    EXPECT_EQ(GetFirstNativeError(connection), 0); // no error yet
    connection->Execute(CComBSTR(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY)"), nullptr,
                        adCmdText | adExecuteNoRecords);
    connection->Execute(CComBSTR(u"INSERT INTO T (K) VALUES (1)"), nullptr,
                        adCmdText | adExecuteNoRecords);
    // The second insert of key 1 breaks the primary key. ADO throws, and the provider's error
    // stays with the connection, where the next check finds it.
    EXPECT_THROW(connection->Execute(CComBSTR(u"INSERT INTO T (K) VALUES (1)"), nullptr,
                                     adCmdText | adExecuteNoRecords),
                 _com_error);
    EXPECT_EQ(GetFirstNativeError(connection), 2627); // the server's duplicate-key number
    EXPECT_EQ(GetFirstNativeError(nullptr), 0);
}

} // namespace
