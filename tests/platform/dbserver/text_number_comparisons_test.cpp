// Comparisons of texts with numbers on both personalities, run through ADO as a client runs them:
// the text side, whether a column, an expression or a bound value, converts to the number's type
// row by row as the servers convert it, and a statement refused at a value that holds no number
// changes nothing.
#include "platform/ado/ado_test_support.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace adotest;

class TextNumberComparisonsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        tools::DatabaseSetup setup;
        setup.folder = m_dir.file("inst");
        setup.oracle = GetParam();
        m_setup = tools::CreateDatabase(setup);
        m_connection = Open(m_setup.connect_string + ";User ID=" + m_setup.login +
                            ";Password=" + m_setup.password);
        Execute(GetParam() ? "CREATE TABLE NV (ID NUMBER(5) PRIMARY KEY, N NUMBER, "
                             "D NUMBER(5,2), V VARCHAR2(10))"
                           : "CREATE TABLE NV (ID int PRIMARY KEY, N int, D decimal(5,2), "
                             "V varchar(10))");
        Execute("INSERT INTO NV (ID, N, D, V) VALUES (1, 10, 1.5, 'a')");
        Execute("INSERT INTO NV (ID, N, D, V) VALUES (2, 20, 2.5, '7')");
        Execute("INSERT INTO NV (ID, N, D, V) VALUES (3, 30, 3.5, '8')");
    }

    void Execute(const std::string& statement) {
        m_connection->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    // A value bound to the statement's marker: a text, or an integer when text is null.
    struct Bound {
        const char* text = nullptr;
        long integer = 0;
    };

    // Runs the statement, with the value for its one marker when it has one; the first column
    // of its first row, or "" for a statement without rows.
    std::string Run(const std::string& statement, const Bound* bound = nullptr) {
        _CommandPtr command;
        command.CreateInstance("ADODB.Command");
        command->PutRefActiveConnection(m_connection);
        command->PutCommandText(B(statement));
        if (bound)
            command->GetParameters()->Append(
                bound->text ? command->CreateParameter(B("p"), adVarChar, adParamInput, 20,
                                                       CComVariant(B(bound->text).m_str))
                            : command->CreateParameter(B("p"), adInteger, adParamInput, 0,
                                                       CComVariant(bound->integer)));
        _RecordsetPtr rs = command->Execute(nullptr, nullptr, adCmdText);
        if (rs->GetState() == adStateClosed || rs->GetEOF())
            return std::string();
        CComVariant value = rs->GetFields()->GetItem(CComVariant(0L))->GetValue();
        value.ChangeType(VT_BSTR);
        return A(value.bstrVal);
    }

    // The rows' count, the sum of their numbers and their least and greatest texts.
    std::string Rows() {
        return Run(GetParam() ? "SELECT count(*) || ':' || sum(N) || ':' || min(V) || max(V) "
                                "FROM NV"
                              : "SELECT CAST(count(*) AS varchar(5)) + ':' + "
                                "CAST(sum(N) AS varchar(5)) + ':' + min(V) + max(V) FROM NV");
    }

    testsupport::TempDir m_dir;
    tools::DatabaseSetupResult m_setup;
    _ConnectionPtr m_connection;
};

TEST_P(TextNumberComparisonsTest, ATextThatIsNoNumberFailsTheStatementAndChangesNothing) {
    const Bound kText{"abc", 0};
    const Bound kSeven{nullptr, 7};
    struct Case {
        const char* statement;
        const Bound* bound;
        int mssql; // the MS SQL server's error; Oracle's is always ORA-01722
    };
    const Case kCases[] = {
        // A number column against another column, an expression or a bound text.
        {"DELETE FROM NV WHERE N = V", nullptr, 245},
        {"DELETE FROM NV WHERE V <> N", nullptr, 245},
        {"DELETE FROM NV WHERE N <> UPPER(V)", nullptr, 245},
        {"DELETE FROM NV WHERE N + 0 >= V", nullptr, 245},
        {"DELETE FROM NV WHERE D < V", nullptr, 8114},
        {"DELETE FROM NV WHERE NOT (N BETWEEN V AND 100)", nullptr, 245},
        {"DELETE FROM NV WHERE N NOT IN (V)", nullptr, 245},
        {"DELETE FROM NV WHERE N <> ?", &kText, 245},
        {"DELETE FROM NV WHERE ? <> D", &kText, 8114},
        {"UPDATE NV SET V = 'changed' WHERE N IN (?, 20)", &kText, 245},
        // A text column against a number expression or a bound number.
        {"DELETE FROM NV WHERE V <> N + 1", nullptr, 245},
        {"DELETE FROM NV WHERE V <> ?", &kSeven, 245},
        {"DELETE FROM NV WHERE NOT (? = V)", &kSeven, 245},
        {"DELETE FROM NV WHERE V NOT BETWEEN 0 AND ?", &kSeven, 245},
        {"UPDATE NV SET N = 0 WHERE (V) = CAST(8 AS int)", nullptr, 245},
        {"UPDATE NV SET N = 0 WHERE LOWER(V) IN (7, 8)", nullptr, 245},
    };
    const std::string rows = Rows();
    ASSERT_EQ(rows, "3:60:7a");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const Failure failure = FailureOf([&] { Run(c.statement, c.bound); });
        EXPECT_EQ(failure.native, GetParam() ? 1722 : c.mssql) << failure.description;
        EXPECT_EQ(Rows(), rows);
    }
}

TEST_P(TextNumberComparisonsTest, TextsThatAreNumbersCompareAsNumbers) {
    const Bound kTen{nullptr, 10};
    const Bound kTwenty{" 20 ", 0};
    struct Case {
        const char* condition; // of the rows whose texts are 7 and 8
        const Bound* bound;
        const char* count;
    };
    const Case kCases[] = {
        {"V < N", nullptr, "2"}, // as texts '7' > '20'
        {"V > ?", &kTen, "0"},   // as texts '7' > '10'
        {"UPPER(V) BETWEEN 7 AND 8", nullptr, "2"},
        {"N = ?", &kTwenty, "1"},
    };
    Execute("DELETE FROM NV WHERE ID = 1");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(Run(std::string("SELECT count(*) FROM NV WHERE ") + c.condition, c.bound),
                  c.count);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPersonalities, TextNumberComparisonsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
