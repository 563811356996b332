#include "ado_test_support.h"
#include "platform/com/ole_date.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/sql_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sqlite3.h>
#include <string>

namespace {

using namespace adotest;
using platform::dbserver::ProcedureCall;
using platform::dbserver::SqlValue;

// test_scale(@count INT, @factor FLOAT, @product FLOAT OUTPUT, @label NVARCHAR(20) OUTPUT):
// @product = @count * @factor, @label gets "!" appended, returns @count + 1. It writes a row to
// T first; a negative @count then fails the call.
int TestScale(ProcedureCall& call) {
    std::vector<SqlValue>& values = call.values;
    sqlite3_exec(call.connection.handle(), "INSERT INTO T VALUES (99)", nullptr, nullptr, nullptr);
    const std::int64_t count = values[0].AsInt64();
    if (count < 0)
        throw platform::dbserver::ServerError(platform::dbserver::ErrorKind::Other,
                                              "test_scale refuses negative counts", 50001);
    values[2] = SqlValue::Double(static_cast<double>(count) * values[1].AsDouble());
    values[3] = SqlValue::Text(values[3].AsText() + "!");
    return static_cast<int>(count + 1);
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::dbserver::RegisterProcedure("test_scale", TestScale);
        m_connection = Open(m_db.ConnectString());
        m_connection->Execute(B("CREATE TABLE T (ID INT)"), nullptr, adCmdText);
    }

    void Declare() {
        m_connection->Execute(
            B("INSERT INTO server_procedures (name) VALUES ('test_scale'); "
              "INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type, "
              "direction, size) VALUES ('test_scale', 1, '@count', 3, 1, 0); "
              "INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type, "
              "direction, size) VALUES ('test_scale', 2, '@factor', 5, 1, 0); "
              "INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type, "
              "direction, size) VALUES ('test_scale', 3, '@product', 5, 2, 0); "
              "INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type, "
              "direction, size) VALUES ('test_scale', 4, '@label', 202, 3, 20)"),
            nullptr, adCmdText);
    }

    _CommandPtr ProcedureCommand(const char* name) {
        _CommandPtr command;
        command.CreateInstance("ADODB.Command");
        command->PutRefActiveConnection(m_connection);
        command->PutCommandText(B(name));
        command->PutCommandType(adCmdStoredProc);
        return command;
    }

    testsupport::TestDatabase m_db;
    _ConnectionPtr m_connection;
};

TEST_F(CommandTest, AProcedureGetsItsInputsAndHandsBackOutputsAndItsReturnValue) {
    Declare();
    _CommandPtr command = ProcedureCommand("dbo.test_scale");
    ParametersPtr parameters = command->GetParameters();
    parameters->Refresh();
    ASSERT_EQ(parameters->GetCount(), 5);
    EXPECT_EQ(parameters->GetItem(CComVariant(0L))->GetDirection(), adParamReturnValue);
    EXPECT_EQ(parameters->GetItem(CComVariant(4L))->GetType(), adVarWChar);
    EXPECT_EQ(A(parameters->GetItem(CComVariant(2L))->GetName()), "@factor");

    parameters->GetItem(CComVariant(1L))->PutValue(CComVariant(B("4")));
    parameters->GetItem(CComVariant(B("@FACTOR")))->PutValue(CComVariant(2.5));
    parameters->GetItem(CComVariant(4L))->PutValue(CComVariant(B("done")));
    command->Execute(nullptr, nullptr, adCmdStoredProc | adExecuteNoRecords);
    EXPECT_EQ(parameters->GetItem(CComVariant(0L))->GetValue().lVal, 5);
    EXPECT_DOUBLE_EQ(parameters->GetItem(CComVariant(3L))->GetValue().dblVal, 10.0);
    EXPECT_EQ(A(parameters->GetItem(CComVariant(4L))->GetValue().bstrVal), "done!");
}

TEST_F(CommandTest, TheKeyProcedureHandsBackItsReturnValueAndTheNewKey) {
    // A new database has handed out the keys of its own rows already.
    double expected = std::stod(Single(m_connection, "SELECT QELKEY FROM QELKEY")) + 1;
    for (const char* name : {"qel_generate_qelkey", "dbo.qel_generate_qelkey"}) {
        SCOPED_TRACE(name);
        _CommandPtr command = ProcedureCommand(name);
        ParametersPtr parameters = command->GetParameters();
        parameters->Refresh();
        ASSERT_EQ(parameters->GetCount(), 2);
        EXPECT_EQ(parameters->GetItem(CComVariant(1L))->GetDirection(), adParamOutput);
        command->Execute(nullptr, nullptr, adCmdStoredProc | adExecuteNoRecords);
        EXPECT_EQ(parameters->GetItem(CComVariant(0L))->GetValue().lVal, 0);
        CComVariant key = parameters->GetItem(CComVariant(1L))->GetValue();
        ASSERT_EQ(key.ChangeType(VT_R8), S_OK);
        EXPECT_EQ(key.dblVal, expected);
        expected += 1.0;
    }
}

TEST_F(CommandTest, HandMadeParametersArePositionalWhereverTheReturnValueStands) {
    Declare();
    _CommandPtr command = ProcedureCommand("[dbo].[test_scale]");
    ParametersPtr parameters = command->GetParameters();
    auto add = [&](const char* name, LONG type, LONG direction, LONG size, const VARIANT& value) {
        parameters->Append(command->CreateParameter(B(name), type, direction, size, value));
    };
    add("count", adInteger, adParamInput, 0, CComVariant(6L));
    add("factor", adDouble, adParamInput, 0, CComVariant(0.5));
    add("product", adDouble, adParamOutput, 0, CComVariant());
    add("label", adVarChar, adParamInputOutput, 20, CComVariant(B("x")));
    add("result", adInteger, adParamReturnValue, 0, CComVariant());
    command->Execute(nullptr, nullptr, adCmdStoredProc);
    EXPECT_DOUBLE_EQ(parameters->GetItem(CComVariant(2L))->GetValue().dblVal, 3.0);
    EXPECT_EQ(parameters->GetItem(CComVariant(4L))->GetValue().lVal, 7);
}

TEST_F(CommandTest, ProceduresExistOnlyWhereTheDatabaseDeclaresThem) {
    // Registered in the server, but this database does not declare it.
    _CommandPtr command = ProcedureCommand("test_scale");
    const Failure undeclared = FailureOf([&] { command->GetParameters()->Refresh(); });
    EXPECT_EQ(undeclared.native, 2812);
    EXPECT_NE(undeclared.description.find("test_scale"), std::string::npos);

    // Declared, but no server has a body for it.
    m_connection->Execute(B("INSERT INTO server_procedures (name) VALUES ('no_body')"), nullptr,
                          adCmdText);
    _CommandPtr orphan = ProcedureCommand("no_body");
    EXPECT_EQ(FailureOf([&] { orphan->Execute(nullptr, nullptr, adCmdStoredProc); }).native, 2812);
    EXPECT_EQ(FailureOf([&] {
                  m_connection->Execute(B("other.dbo.test_scale"), nullptr, adCmdStoredProc);
              }).native,
              2812);
}

TEST_F(CommandTest, AFailingProcedureOrWrongArgumentsWriteNothing) {
    Declare();
    struct Case {
        std::vector<CComVariant> inputs;
        LONG native;
    };
    const Case kCases[] = {
        {{CComVariant(-1L), CComVariant(1.0), CComVariant(), CComVariant(B("a"))}, 50001},
        {{CComVariant(B("abc")), CComVariant(1.0), CComVariant(), CComVariant(B("a"))}, 8114},
        {{CComVariant(1L)}, 201},
        {{CComVariant(1L), CComVariant(1.0), CComVariant(), CComVariant(B("a")), CComVariant(1L)},
         8144},
        {{CComVariant(1L), CComVariant(1.0), CComVariant(), CComVariant(B(std::string(21, 'x')))},
         8152},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.native);
        _CommandPtr command = ProcedureCommand("test_scale");
        ParametersPtr parameters = command->GetParameters();
        const LONG types[] = {adInteger, adDouble, adDouble, adVarWChar, adInteger};
        const LONG directions[] = {adParamInput, adParamInput, adParamOutput, adParamInputOutput,
                                   adParamInput};
        for (size_t i = 0; i < c.inputs.size(); ++i)
            parameters->Append(
                command->CreateParameter(B(""), types[i], directions[i], 20, c.inputs[i]));
        const Failure failure =
            FailureOf([&] { command->Execute(nullptr, nullptr, adCmdStoredProc); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        EXPECT_EQ(failure.description.find("abc"), std::string::npos);
    }
    EXPECT_EQ(Single(m_connection, "SELECT COUNT(*) FROM T"), "0");
}

TEST_F(CommandTest, SpPasswordChangesTheOwnLoginWithTheOldPassword) {
    _CommandPtr command = ProcedureCommand("sp_password");
    ParametersPtr parameters = command->GetParameters();
    parameters->Refresh();
    parameters->GetItem(CComVariant(1L))->PutValue(CComVariant(B("wrong")));
    parameters->GetItem(CComVariant(2L))->PutValue(CComVariant(B("New-Secret-9")));
    parameters->GetItem(CComVariant(3L))->PutValue(CComVariant(B(m_db.login())));
    const Failure wrong = FailureOf([&] { command->Execute(nullptr, nullptr, adCmdStoredProc); });
    EXPECT_EQ(wrong.native, 15211);
    EXPECT_EQ(wrong.description.find("New-Secret-9"), std::string::npos);

    parameters->GetItem(CComVariant(1L))->PutValue(CComVariant(B(m_db.password())));
    command->Execute(nullptr, nullptr, adCmdStoredProc);
    EXPECT_EQ(parameters->GetItem(CComVariant(0L))->GetValue().lVal, 0);
    const std::string changed =
        m_db.setup().connect_string + ";User ID=" + m_db.login() + ";Password=New-Secret-9";
    EXPECT_EQ(Open(changed)->GetState(), adStateOpen);
    EXPECT_EQ(FailureOf([&] { Open(m_db.ConnectString()); }).native, 18456);
}

TEST_F(CommandTest, TextCommandsTakeTheInputParametersInMarkerOrder) {
    m_connection->Execute(B("CREATE TABLE K (QELKEY DECIMAL(18,5) PRIMARY KEY, NAME VARCHAR(10))"),
                          nullptr, adCmdText);
    _CommandPtr insert;
    insert.CreateInstance("ADODB.Command");
    insert->PutRefActiveConnection(m_connection);
    insert->PutCommandText(B("INSERT INTO K (QELKEY, NAME) VALUES (?, ?)"));
    insert->PutCommandType(adCmdText);
    insert->PutPrepared(VARIANT_TRUE);
    ParametersPtr parameters = insert->GetParameters();
    _ParameterPtr key =
        insert->CreateParameter(B("QELKEY"), adNumeric, adParamInput, 0, CComVariant());
    key->PutPrecision(18);
    key->PutNumericScale(5);
    parameters->Append(key);
    parameters->Append(
        insert->CreateParameter(B("NAME"), adVarChar, adParamInput, 10, CComVariant()));
    const char* kKeys[] = {"1.00001", "12345678.12345", "0.50000"};
    for (const char* text : kKeys) {
        key->PutValue(CComVariant(B(text)));
        parameters->GetItem(CComVariant(1L))->PutValue(CComVariant(B(std::string("n") + text[0])));
        CComVariant affected;
        insert->Execute(&affected, nullptr, adCmdText | adExecuteNoRecords);
        EXPECT_EQ(affected.lVal, 1);
    }
    for (const char* text : kKeys) {
        SCOPED_TRACE(text);
        _RecordsetPtr rs = m_connection->Execute(
            B(std::string("SELECT QELKEY FROM K WHERE QELKEY = ") + text), nullptr, adCmdText);
        ASSERT_FALSE(rs->GetEOF());
        CComVariant value = rs->GetFields()->GetItem(CComVariant(0L))->GetValue();
        EXPECT_EQ(value.vt, VT_DECIMAL);
        value.ChangeType(VT_R8);
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.5f", value.dblVal);
        EXPECT_STREQ(printed, text);
    }
    // A value of the wrong type, a missing value or one too long: nothing is written.
    struct Case {
        CComVariant key;
        CComVariant name;
        HRESULT result;
        LONG native;
    };
    const Case kCases[] = {
        {CComVariant(B("abc")), CComVariant(B("n")), DB_E_CANTCONVERTVALUE, 8114},
        {CComVariant(1e20), CComVariant(B("n")), DB_E_DATAOVERFLOW, 8115},
        {CComVariant(7.0), CComVariant(), DB_E_ERRORSINCOMMAND, 8178},
        {CComVariant(7.0), CComVariant(B("much too long")), DB_E_DATAOVERFLOW, 8152},
        {CComVariant(1.00001), CComVariant(B("dup")), DB_E_INTEGRITYVIOLATION, 2627},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.native);
        key->PutValue(c.key);
        parameters->GetItem(CComVariant(1L))->PutValue(c.name);
        const Failure failure = FailureOf([&] { insert->Execute(nullptr, nullptr, adCmdText); });
        EXPECT_EQ(failure.result, c.result);
        EXPECT_EQ(failure.native, c.native) << failure.description;
        EXPECT_EQ(m_connection->GetErrors()->GetItem(CComVariant(0L))->GetNativeError(), c.native);
    }
    EXPECT_EQ(Single(m_connection, "SELECT COUNT(*) FROM K"), "3");
}

TEST_F(CommandTest, EveryParameterTypeKeepsItsValue) {
    m_connection->Execute(B("CREATE TABLE V (N INT, V)"), nullptr, adCmdText);
    DATE date = 0;
    platform::com::DateFromParts(platform::com::DateParts{2008, 5, 17, 13, 45, 10}, &date);
    struct Case {
        LONG type;
        CComVariant in;
        const char* stored; // the value the server keeps, read back as text
    };
    const Case kCases[] = {
        {adInteger, CComVariant(B("-42")), "-42"},
        {adSingle, CComVariant(1.5f), "1.5"},
        {adDouble, CComVariant(0.25), "0.25"},
        {adCurrency, CComVariant(12.34567), "12.3457"},
        {adDate, CComVariant(date, VT_DATE), "2008-05-17 13:45:10"},
        {adUnsignedTinyInt, CComVariant(BYTE(200)), "200"},
        {adBigInt, CComVariant(LONGLONG(1) << 40), "1099511627776"},
        {adGUID, CComVariant(B("{00000000-0000-0000-C000-000000000046}")),
         "{00000000-0000-0000-C000-000000000046}"},
        {adChar, CComVariant(B("ab")), "ab"},
        {adNumeric, CComVariant(B("3.14159")), "3.14159"},
        {adDBDate, CComVariant(B("2008-05-17")), "2008-05-17"},
        {adDBTimeStamp, CComVariant(date, VT_DATE), "2008-05-17 13:45:10"},
        {adVarNumeric, CComVariant(7L), "7"},
        {adVarChar, CComVariant(12L), "12"},
        {adLongVarChar, CComVariant(B("long text")), "long text"},
        {adVarWChar, CComVariant(B("\xe4\xf6\xfc")), "\xe4\xf6\xfc"},
        {adLongVarWChar, CComVariant(B("x")), "x"},
        {adBoolean, CComVariant(true), "1"},
        {adSmallInt, CComVariant(SHORT(-7)), "-7"},
    };
    LONG n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        _CommandPtr insert;
        insert.CreateInstance("ADODB.Command");
        insert->PutRefActiveConnection(m_connection);
        insert->PutCommandText(B("INSERT INTO V VALUES (?, ?)"));
        ParametersPtr parameters = insert->GetParameters();
        parameters->Append(
            insert->CreateParameter(B("N"), adInteger, adParamInput, 0, CComVariant(++n)));
        parameters->Append(insert->CreateParameter(B("V"), c.type, adParamInput, 0, c.in));
        insert->Execute(nullptr, nullptr, adCmdText);
        EXPECT_EQ(Single(m_connection, "SELECT V FROM V WHERE N = " + std::to_string(n)), c.stored);
    }
}

// A prepared select moved between connections (of both personalities, an open one after a closed
// one) runs on the connection it has at each execution, with the values of that execution; a
// value that does not convert to the parameter's type fails with DB_E_CANTCONVERTVALUE there.
TEST_F(CommandTest, APreparedCommandRunsOnTheConnectionItHasAtEachExecution) {
    testsupport::TestDatabase oracleDb(true);
    _ConnectionPtr oracle = Open(oracleDb.ConnectString());
    oracle->Execute(B("CREATE TABLE T (ID NUMBER(10))"), nullptr, adCmdText);
    oracle->Execute(B("INSERT INTO T VALUES (2)"), nullptr, adCmdText);
    m_connection->Execute(B("INSERT INTO T VALUES (1)"), nullptr, adCmdText);
    _CommandPtr select;
    select.CreateInstance("ADODB.Command");
    select->PutPrepared(VARIANT_TRUE);
    select->PutCommandText(B("SELECT ID FROM T WHERE ID = ?"));
    _ParameterPtr id = select->CreateParameter(B("ID"), adNumeric, adParamInput, 10, CComVariant());
    id->PutPrecision(10);
    select->GetParameters()->Append(id);
    const auto found = [&](_Connection* connection, const CComVariant& value) {
        select->PutRefActiveConnection(connection);
        id->PutValue(value);
        _RecordsetPtr rows = select->Execute(nullptr, nullptr, adCmdText);
        const bool any = !rows->GetEOF();
        rows->Close();
        return any;
    };
    struct Case {
        _Connection* connection;
        double id;
        bool found;
    };
    const Case kCases[] = {{m_connection, 1, true},
                           {oracle, 1, false},
                           {oracle, 2, true},
                           {m_connection, 2, false},
                           {m_connection, 1, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(found(c.connection, CComVariant(c.id)), c.found);
    }
    // The first connection closes; a new one on its database takes its place.
    m_connection->Close();
    const Failure closed = FailureOf([&] { found(m_connection, CComVariant(1.0)); });
    EXPECT_EQ(closed.result, MakeHResult(0x800A0E7Du)) << closed.description;
    _ConnectionPtr reopened = Open(m_db.ConnectString());
    EXPECT_TRUE(found(reopened, CComVariant(1.0)));
    for (_Connection* connection : {reopened.p, oracle.p}) {
        const Failure failure = FailureOf([&] { found(connection, CComVariant(B("abc"))); });
        EXPECT_EQ(failure.result, DB_E_CANTCONVERTVALUE) << failure.description;
        EXPECT_EQ(failure.native, connection == oracle.p ? 1722 : 8114);
        EXPECT_TRUE(found(connection, CComVariant(connection == oracle.p ? 2.0 : 1.0)));
    }
}

} // namespace
