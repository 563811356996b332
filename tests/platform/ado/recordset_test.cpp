#include "ado_test_support.h"
#include "platform/ado/record_binding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace adotest;

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_connection = Open(m_db.ConnectString());
        m_connection->Execute(
            B("CREATE TABLE R (QELKEY DECIMAL(18,5) PRIMARY KEY, ID INT, NAME VARCHAR(80), "
              "WNAME NVARCHAR(12), AMOUNT FLOAT, CREATED DATETIME, NOTE TEXT, FLAG BIT, "
              "SMALL SMALLINT, CODE CHAR(2)); "
              "INSERT INTO R VALUES (1.5, 1, 'eins', N'one', 0.5, '2008-05-17 13:45:10', NULL, "
              "1, 3, 'ab'); "
              "INSERT INTO R VALUES (2.25, 2, 'zwei-zwei-zwei', NULL, NULL, NULL, 'x', 0, 4, "
              "'cd')"),
            nullptr, adCmdText);
    }

    _RecordsetPtr Select(const char* text) {
        return m_connection->Execute(B(text), nullptr, adCmdText);
    }

    testsupport::TestDatabase m_db;
    _ConnectionPtr m_connection;
};

TEST_F(RecordsetTest, FieldsDescribeTheDeclaredColumnTypes) {
    _RecordsetPtr rs = Select("SELECT * FROM R ORDER BY QELKEY");
    FieldsPtr fields = rs->GetFields();
    struct Case {
        const char* name;
        LONG type;
        LONG size;
        BYTE precision;
        BYTE scale;
    };
    const Case kCases[] = {
        {"QELKEY", adNumeric, 19, 18, 5},
        {"ID", adInteger, 4, 10, 255},
        {"NAME", adVarChar, 80, 255, 255},
        {"WNAME", adVarWChar, 12, 255, 255},
        {"AMOUNT", adDouble, 8, 15, 255},
        {"CREATED", adDBTimeStamp, 16, 23, 3},
        {"NOTE", adLongVarChar, 2147483647, 255, 255},
        {"FLAG", adBoolean, 2, 255, 255},
        {"SMALL", adSmallInt, 2, 5, 255},
        {"CODE", adChar, 2, 255, 255},
    };
    ASSERT_EQ(fields->GetCount(), LONG(std::size(kCases)));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.name);
        FieldPtr field = fields->GetItem(CComVariant(static_cast<LONG>(i)));
        EXPECT_EQ(A(field->GetName()), c.name);
        EXPECT_EQ(field->GetType(), c.type);
        EXPECT_EQ(field->GetDefinedSize(), c.size);
        EXPECT_EQ(field->GetPrecision(), c.precision);
        EXPECT_EQ(field->GetNumericScale(), c.scale);
    }
    EXPECT_EQ(A(fields->GetItem(CComVariant(B("wname")))->GetName()), "WNAME");
    EXPECT_EQ(FailureOf([&] { fields->GetItem(CComVariant(B("NOPE"))); }).result,
              AdoErrorResult(adErrItemNotFound));
    EXPECT_EQ(FailureOf([&] { fields->GetItem(CComVariant(10L)); }).result,
              AdoErrorResult(adErrItemNotFound));
}

TEST_F(RecordsetTest, ValuesArriveAsTheVariantsOfTheirTypes) {
    _RecordsetPtr rs = Select("SELECT * FROM R ORDER BY QELKEY");
    FieldsPtr fields = rs->GetFields();
    auto value = [&](const char* name) {
        return fields->GetItem(CComVariant(B(name)))->GetValue();
    };
    EXPECT_EQ(value("QELKEY").vt, VT_DECIMAL);
    EXPECT_EQ(value("ID").vt, VT_I4);
    EXPECT_EQ(value("ID").lVal, 1);
    EXPECT_EQ(A(value("NAME").bstrVal), "eins");
    EXPECT_EQ(value("AMOUNT").dblVal, 0.5);
    EXPECT_EQ(value("CREATED").vt, VT_DATE);
    EXPECT_EQ(value("NOTE").vt, VT_NULL);
    EXPECT_EQ(value("FLAG").vt, VT_BOOL);
    EXPECT_EQ(value("FLAG").boolVal, VARIANT_TRUE);
    EXPECT_EQ(value("SMALL").vt, VT_I2);
    CComVariant created = value("CREATED");
    created.ChangeType(VT_BSTR);
    EXPECT_EQ(A(created.bstrVal), "2008-05-17 13:45:10");

    EXPECT_FALSE(rs->GetBOF());
    rs->MoveNext();
    EXPECT_EQ(value("WNAME").vt, VT_NULL);
    rs->MoveNext();
    EXPECT_TRUE(rs->GetEOF());
    EXPECT_EQ(FailureOf([&] { value("ID"); }).result, AdoErrorResult(adErrNoCurrentRecord));
    EXPECT_EQ(FailureOf([&] { rs->MoveNext(); }).result, AdoErrorResult(adErrNoCurrentRecord));

    // Forward only: MoveFirst runs the query again.
    rs->MoveFirst();
    EXPECT_EQ(value("ID").lVal, 1);

    // Fields keep their description after the recordset closed; their values do not.
    FieldPtr id = fields->GetItem(CComVariant(B("ID")));
    rs->Close();
    EXPECT_EQ(A(id->GetName()), "ID");
    EXPECT_EQ(FailureOf([&] { id->GetValue(); }).result, AdoErrorResult(adErrObjectClosed));
    EXPECT_EQ(FailureOf([&] { rs->GetEOF(); }).result, AdoErrorResult(adErrObjectClosed));
}

TEST_F(RecordsetTest, FieldsTakenOnceReadTheCurrentRowAtEveryRead) {
    // The field objects are taken once; each read converts the value of the row the recordset
    // stands on, as often as it is asked for.
    _RecordsetPtr rs = Select("SELECT QELKEY, ID, NAME, WNAME, AMOUNT FROM R ORDER BY QELKEY");
    FieldsPtr fields = rs->GetFields();
    std::vector<FieldPtr> columns;
    for (LONG i = 0; i < fields->GetCount(); ++i)
        columns.push_back(fields->GetItem(CComVariant(i)));
    const auto text = [](const CComVariant& value) {
        CComVariant copy(value);
        return copy.vt == VT_NULL ? std::string("<null>")
                                  : (copy.ChangeType(VT_BSTR), A(copy.bstrVal));
    };
    const std::vector<std::vector<std::string>> kRows = {
        {"1.5", "1", "eins", "one", "0.5"},
        {"2.25", "2", "zwei-zwei-zwei", "<null>", "<null>"},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::vector<std::string>& row : kRows) {
            ASSERT_FALSE(rs->GetEOF());
            for (size_t i = 0; i < columns.size(); ++i) {
                SCOPED_TRACE(row[i]);
                const CComVariant first = columns[i]->GetValue();
                const CComVariant second = columns[i]->GetValue();
                EXPECT_EQ(text(first), row[i]);
                EXPECT_EQ(text(second), row[i]);
                if (first.vt == VT_BSTR) {
                    EXPECT_NE(first.bstrVal, second.bstrVal); // each read owns its text
                }
            }
            rs->MoveNext();
        }
        EXPECT_TRUE(rs->GetEOF());
        EXPECT_EQ(FailureOf([&] { columns[2]->GetValue(); }).result,
                  AdoErrorResult(adErrNoCurrentRecord));
        rs->MoveFirst();
    }
}

// A statement run again keeps its columns' description until the schema changes; a column
// without a declared type is described by each run's own first value.
TEST_F(RecordsetTest, ColumnsAreDescribedAsEachRunOfAStatementFindsThem) {
    const auto described = [this](const char* text) {
        FieldsPtr fields = Select(text)->GetFields();
        std::string out;
        for (LONG i = 0; i < fields->GetCount(); ++i) {
            FieldPtr field = fields->GetItem(CComVariant(i));
            out += field->GetName().ToAnsi() + ":" + std::to_string(field->GetType()) + " ";
        }
        return out;
    };
    const char* kColumns = "SELECT * FROM R WHERE QELKEY = 1.5";
    EXPECT_EQ(described(kColumns), described(kColumns));
    const std::string before = described(kColumns);
    m_connection->Execute(B("ALTER TABLE R ADD EXTRA VARCHAR(5)"), nullptr, adCmdText);
    EXPECT_EQ(described(kColumns), before + "EXTRA:" + std::to_string(adVarChar) + " ");
    m_connection->Execute(B("DROP TABLE R; CREATE TABLE R (QELKEY DECIMAL(18,5), ONLY_ONE INT); "
                            "INSERT INTO R VALUES (1.5, 7)"),
                          nullptr, adCmdText);
    EXPECT_EQ(described(kColumns), "QELKEY:" + std::to_string(adNumeric) +
                                       " ONLY_ONE:" + std::to_string(adInteger) + " ");

    const char* kExpression = "SELECT MAX(ONLY_ONE) AS M FROM R";
    EXPECT_EQ(described(kExpression), "M:" + std::to_string(adInteger) + " ");
    // The values an INSERT writes are converted to the column types the table has when the text
    // begins to run: the table made anew is filled by a text of its own.
    m_connection->Execute(B("DROP TABLE R; CREATE TABLE R (QELKEY DECIMAL(18,5), ONLY_ONE "
                            "VARCHAR(10))"),
                          nullptr, adCmdText);
    m_connection->Execute(B("INSERT INTO R VALUES (1.5, 'text')"), nullptr, adCmdText);
    EXPECT_EQ(described(kExpression), "M:" + std::to_string(adVarWChar) + " ");
}

TEST_F(RecordsetTest, AnEmptyResultIsAtItsBeginningAndEndAtOnce) {
    _RecordsetPtr rs = Select("SELECT ID FROM R WHERE 1=0");
    EXPECT_TRUE(rs->GetEOF());
    EXPECT_TRUE(rs->GetBOF());
    EXPECT_EQ(rs->GetFields()->GetItem(CComVariant(0L))->GetType(), adInteger);
}

TEST_F(RecordsetTest, OpensOnAConnectStringWithAConnectionOfItsOwn) {
    _RecordsetPtr rs;
    rs.CreateInstance("ADODB.Recordset");
    rs->Open(CComVariant(B("SELECT ID, NAME FROM R ORDER BY ID")),
             CComVariant(B(m_db.ConnectString())), adOpenForwardOnly, adLockReadOnly, adCmdText);
    EXPECT_EQ(rs->GetState(), adStateOpen);
    EXPECT_EQ(rs->GetFields()->GetItem(CComVariant(0L))->GetValue().lVal, 1);
    EXPECT_EQ(FailureOf([&] {
                  rs->Open(CComVariant(B("SELECT 1")), CComVariant(), adOpenForwardOnly,
                           adLockReadOnly, adCmdText);
              }).result,
              AdoErrorResult(adErrObjectOpen));
    rs->Close();

    // On an open connection, given or set beforehand.
    rs->PutRefActiveConnection(m_connection);
    rs->Open(CComVariant(B("R")), CComVariant(), adOpenStatic, adLockOptimistic, adCmdTable);
    EXPECT_EQ(rs->GetFields()->GetCount(), 10);

    // Closing the connection closes its recordsets.
    m_connection->Close();
    EXPECT_EQ(rs->GetState(), adStateClosed);

    _RecordsetPtr failing;
    failing.CreateInstance("ADODB.Recordset");
    const Failure failure = FailureOf([&] {
        failing->Open(CComVariant(B("SELECT 1")),
                      CComVariant(B(m_db.setup().connect_string + ";User ID=x;Password=Secret-3")),
                      adOpenForwardOnly, adLockReadOnly, adCmdText);
    });
    EXPECT_EQ(failure.native, 18456);
    EXPECT_EQ(failure.description.find("Secret-3"), std::string::npos);
}

// The change journal's row: four columns bound by position.
struct SyncRow : CADORecordBinding {
    LONG id = 0;
    char name[6] = {};
    char16_t wide[3] = {};
    double amount = 0;
    DATE created = 0;
    ULONG id_status = 99, name_status = 99, wide_status = 99, amount_status = 99,
          created_status = 99;

    std::vector<ADO_BINDING_ENTRY> GetADOBindingEntries() override {
        return {{1, adInteger, &id, sizeof id, &id_status},
                {2, adVarChar, name, sizeof name, &name_status},
                {3, adVarWChar, wide, sizeof wide, &wide_status},
                {4, adDouble, &amount, sizeof amount, &amount_status},
                {5, adDBTimeStamp, &created, sizeof created, &created_status}};
    }
};

TEST_F(RecordsetTest, BoundRowsAreRefilledOnEveryMoveWithTheirStatusWords) {
    _RecordsetPtr rs;
    rs.CreateInstance("ADODB.Recordset");
    rs->Open(CComVariant(B("SELECT ID, NAME, WNAME, AMOUNT, CREATED FROM R ORDER BY ID")),
             CComVariant(B(m_db.ConnectString())), adOpenForwardOnly, adLockReadOnly, adCmdText);
    CComPtr<IADORecordBinding> binding;
    ASSERT_EQ(rs.QueryInterface(&binding), S_OK);
    SyncRow row;
    ASSERT_EQ(binding->BindToRecordset(&row), S_OK);
    EXPECT_EQ(row.id, 1);
    EXPECT_STREQ(row.name, "eins");
    EXPECT_EQ(row.name_status, adFldOK);
    EXPECT_EQ(std::u16string(row.wide), u"on");
    EXPECT_EQ(row.wide_status, adFldTruncated);
    EXPECT_EQ(row.amount, 0.5);
    EXPECT_GT(row.created, 39000.0);

    rs->MoveNext();
    EXPECT_EQ(row.id, 2);
    EXPECT_STREQ(row.name, "zwei-");
    EXPECT_EQ(row.name_status, adFldTruncated);
    EXPECT_EQ(row.wide_status, adFldNull);
    EXPECT_EQ(row.amount_status, adFldNull);
    EXPECT_EQ(row.created_status, adFldNull);

    struct Bad : CADORecordBinding {
        LONG value = 0;
        std::vector<ADO_BINDING_ENTRY> GetADOBindingEntries() override {
            return {{9, adInteger, &value, sizeof value, nullptr}};
        }
    } bad;
    EXPECT_EQ(binding->BindToRecordset(&bad), AdoErrorResult(adErrInvalidArgument));
}

} // namespace
