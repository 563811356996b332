/*
 * Runs three small procedures, written as C++ functions, through the connection's ways of calling
 * a stored procedure. The fixture registers each function and describes it and its parameters in
 * server tables, so both parts must agree before a call can work. A call's outcome is then read
 * from the output array or result text, from session variables such as Errorlevel, and from the
 * log files. The log files grow within a test, so checks on them compare running totals. The last
 * tests cover the command error variables and the reading of primary key names.
 */
#include "database/connection_base.h"

#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "platform/com/error_info.h"
#include "platform/com/safearray.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbtest::B;
using dbtest::LinesWithCode;
using platform::dbserver::ProcedureCall;
using platform::dbserver::SqlValue;
using testsupport::ReadFile;

// test_join(@a VARCHAR(80), @b VARCHAR(80) = NULL, @c VARCHAR(80) = NULL,
// @joined VARCHAR(255) OUTPUT): @joined := a|b|c (NULL as empty); returns the number of inputs
// that are not NULL.
int TestJoin(ProcedureCall& call) {
    // A reference, so that writing values[3] below reaches the caller as the output parameter.
    // Inputs x, NULL, z give x||z and return 2.
    std::vector<SqlValue>& values = call.values;
    std::string joined;
    int given = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            joined += "|";
        if (!values[i].IsNull()) {
            joined += values[i].AsText();
            ++given;
        }
    }
    values[3] = SqlValue::Text(joined);
    return given;
}

// test_twice(@value FLOAT, @twice FLOAT OUTPUT): @twice := 2 * @value; returns the value's whole
// part + 1. A negative value fails the call.
int TestTwice(ProcedureCall& call) {
    const double value = call.values[0].AsDouble();
    // Thrown before the output is set. The tests use it as an error raised inside a procedure.
    if (value < 0)
        throw platform::dbserver::ServerError(platform::dbserver::ErrorKind::Other,
                                              "test_twice refuses negative values", 50001);
    call.values[1] = SqlValue::Double(2 * value);
    // The cast drops the fraction: 2.5 returns 2 + 1 = 3, while the output is 5.
    return static_cast<int>(value) + 1;
}

// test_count(@count INT): returns 10 * @count and has no output parameter.
int TestCount(ProcedureCall& call) {
    // The product is formed in 64 bits and then narrowed to int. 214748364 gives 2147483640, which
    // still fits; the tests do not look at the result for larger inputs.
    return static_cast<int>(10 * call.values[0].AsInt64());
}

class StoredProcedureTest : public dbtest::ConnectedSession {
protected:
    void SetUp() override {
        ConnectedSession::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so it has to be
        // checked here before the connection is used.
        ASSERT_FALSE(HasFatalFailure());
        platform::dbserver::RegisterProcedure("test_join", TestJoin);
        platform::dbserver::RegisterProcedure("test_twice", TestTwice);
        platform::dbserver::RegisterProcedure("test_count", TestCount);
        // The tables need a row for each registered function.
        for (const char* name : {"test_join", "test_twice", "test_count"})
            Run(std::string("INSERT INTO server_procedures (name) VALUES ('") + name + "')");
        // The values follow the column list below: ordinal, name, type, direction, size, optional.
        // Matched with the signatures above, type 200 is VARCHAR, 5 FLOAT and 3 INT, and direction
        // 1 is an input and 2 an output. A new procedure needs its parameters here in the order in
        // which its function indexes call.values.
        for (const char* parameter :
             {"'test_join', 1, '@a', 200, 1, 80, 0", "'test_join', 2, '@b', 200, 1, 80, 1",
              "'test_join', 3, '@c', 200, 1, 80, 1", "'test_join', 4, '@joined', 200, 2, 255, 0",
              "'test_twice', 1, '@value', 5, 1, 0, 0", "'test_twice', 2, '@twice', 5, 2, 0, 0",
              "'test_count', 1, '@count', 3, 1, 0, 0"})
            Run(std::string("INSERT INTO server_procedure_parameters (procedure_name, ordinal, "
                            "name, ado_type, direction, size, optional) VALUES (") +
                parameter + ")");
    }
    // The marker keeps a variable that is not set apart from one that is set to an empty text.
    std::string Variable(const char* name) {
        return m_session->GetEnvironment().get(name).value_or("(unset)");
    }
    // The elements of an output array as texts.
    static std::vector<std::string> Elements(const VARIANT& output) {
        // Stays empty when the output is not an array of variants, so a comparison fails without
        // parray being touched.
        std::vector<std::string> texts;
        if (output.vt != (VT_ARRAY | VT_VARIANT))
            return texts;
        // These bounds describe an empty range: if reading them fails, the loop does not run.
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(output.parray, 1, &lower);
        SafeArrayGetUBound(output.parray, 1, &upper);
        for (LONG i = lower; i <= upper; ++i) {
            CComVariant element;
            SafeArrayGetElement(output.parray, &i, &element);
            // Numbers and texts become comparable as texts, so the double 5.0 reads as 5.
            element.ChangeType(VT_BSTR);
            texts.push_back(platform::com::BstrToAnsi(element.bstrVal));
        }
        return texts;
    }
};

TEST_F(StoredProcedureTest, ExecuteWithParametersConvertsInputsAndHandsBackTheOutputs) {
    // Turns on the trace that the checks of dbms_log.txt below depend on.
    Trace(1);
    // test_twice has one input, so the second value is passed over. The text 2.5 is converted to a
    // number for the FLOAT parameter.
    const CComVariant inputs[] = {CComVariant(u"2.5"), CComVariant(u"ignored")};
    CComVariant output;
    EXPECT_EQ(m_handle->ExecuteWithParameters(B("test_twice"), adCmdStoredProc, inputs, 2, &output),
              S_OK);
    EXPECT_EQ(Elements(output), (std::vector<std::string>{"3", "5"})) << "return value first";
    EXPECT_NE(ReadFile("dbms_log.txt").find("Numeric-Parameter: Value=2.500000"),
              std::string::npos);

    // Only the inputs given are read: here none for the output parameter.
    const CComVariant three[] = {CComVariant(u"x"), CComVariant(u"y"), CComVariant(u"z")};
    EXPECT_EQ(m_handle->ExecuteWithParameters(B("test_join"), adCmdStoredProc, three, 3, &output),
              S_OK);
    EXPECT_EQ(Elements(output), (std::vector<std::string>{"3", "x|y|z"}));
    EXPECT_NE(ReadFile("dbms_log.txt").find("NonNumeric-Parameter: Value=x"), std::string::npos);
    // The number at the start of the text is taken and the rest dropped: 7 apples becomes 7, and
    // 10 * 7 = 70. With no output parameter the array holds the return value alone.
    const CComVariant count[] = {CComVariant(u"7 apples")};
    EXPECT_EQ(m_handle->ExecuteWithParameters(B("test_count"), adCmdStoredProc, count, 1, &output),
              S_OK);
    EXPECT_EQ(Elements(output), (std::vector<std::string>{"70"}));
    EXPECT_NE(ReadFile("dbms_log.txt").find("Integer-Parameter: Value=7"), std::string::npos);

    // A statement text after a procedure runs without the procedure's parameters.
    CComVariant untouched;
    // A statement text has no return value or outputs to hand back, so the variant stays VT_EMPTY.
    // The next call passes a null output pointer, which is accepted as well.
    EXPECT_EQ(m_handle->ExecuteWithParameters(B("CREATE TABLE AFTER_PROC (A int)"), adCmdText,
                                              nullptr, 0, &untouched),
              S_OK);
    EXPECT_EQ(untouched.vt, VT_EMPTY);
    EXPECT_EQ(m_handle->ExecuteWithParameters(B("INSERT INTO AFTER_PROC VALUES (1)"), adCmdText,
                                              nullptr, 0, nullptr),
              S_OK);
}

// There are two ways to fail. An error from running the command gives E_FAIL and one more line
// with code 2400, while a procedure name that is not known leaves the call as a thrown long.
TEST_F(StoredProcedureTest, ExecuteWithParametersReportsServerErrorsAndThrowsCollectionFailures) {
    const CComVariant negative[] = {CComVariant(u"-1")};
    CComVariant output;
    EXPECT_EQ(
        m_handle->ExecuteWithParameters(B("test_twice"), adCmdStoredProc, negative, 1, &output),
        E_FAIL);
    EXPECT_EQ(LinesWithCode("dw_error.err", 2400), 1);
    EXPECT_EQ(m_handle->ExecuteWithParameters(B("SELECT * FROM NO_SUCH_TABLE"), adCmdText, nullptr,
                                              0, nullptr),
              E_FAIL);
    EXPECT_EQ(LinesWithCode("dw_error.err", 2400), 2);
    // Only the throw is looked at: the call gives no result.
    EXPECT_THROW((void)m_handle->ExecuteWithParameters(B("no_such_proc"), adCmdStoredProc, negative,
                                                       1, &output),
                 long);
}

// An integer parameter takes every number of 32 bits as atoi reads it; a longer one refuses the
// command with the parameter's name, rather than running it with the number's low bits.
TEST_F(StoredProcedureTest, AnIntegerParameterBeyond32BitsIsRefused) {
    // A null returned value marks inputs that fit in 32 bits but whose tenfold does not, so only
    // the call's success is checked for them.
    struct Case {
        const char16_t* input;
        HRESULT result;
        const char* returned; // null: not looked at
    };
    // The limits are tried on both sides: 2147483647 and -2147483648 pass, one further is refused.
    // 4294967297 is 2^32 + 1, whose low 32 bits would read as 1.
    const Case kCases[] = {
        {u"214748364", S_OK, "2147483640"},
        {u"-214748364 x", S_OK, "-2147483640"},
        {u"none", S_OK, "0"},
        {u"2147483647", S_OK, nullptr},
        {u"-2147483648", S_OK, nullptr},
        {u"2147483648", E_FAIL, nullptr},
        {u"-2147483649", E_FAIL, nullptr},
        {u"4294967297", E_FAIL, nullptr},
        {u"99999999999999999999", E_FAIL, nullptr},
        {u"-99999999999999999999", E_FAIL, nullptr},
    };
    // Counts the refusals so far, since the log keeps the lines of the earlier cases.
    int refused = 0;
    for (const Case& c : kCases) {
        const std::string text = platform::com::WideToAnsi(c.input);
        SCOPED_TRACE(text);
        const CComVariant input[] = {CComVariant(c.input)};
        CComVariant output;
        EXPECT_EQ(
            m_handle->ExecuteWithParameters(B("test_count"), adCmdStoredProc, input, 1, &output),
            c.result);
        if (c.returned != nullptr) {
            EXPECT_EQ(Elements(output), (std::vector<std::string>{c.returned}));
        }
        if (c.result == S_OK)
            continue;
        EXPECT_EQ(output.vt, VT_EMPTY) << "the procedure did not run";
        EXPECT_EQ(LinesWithCode("dw_error.err", 2400), ++refused);
        EXPECT_NE(ReadFile("dw_error.err")
                      .find("\"" + text +
                            "\" of the integer parameter "
                            "\"@count\" does not fit in 32 bits"),
                  std::string::npos);
    }
}

// Errorlevel takes the procedure's return value and the result text its output parameter, or the
// return value when there is no output, as test_count(7) shows with 70 for both.
TEST_F(StoredProcedureTest, CallTextsRunWithTheirArgumentsAndOutcome) {
    struct Case {
        const char* call;
        const char* errorlevel;
        const char* result;
    };
    // In the first case the arguments are 4711, 'A and B', since the comma splits the quoted text
    // and neither half has a quote at both ends. Blanks around an argument are kept, the name
    // matches in either case, and arguments beyond the procedure's inputs are dropped. A closing
    // parenthesis inside an argument does not end the list.
    const Case kCases[] = {
        // A comma inside quotes still separates; only an argument that begins and ends with a
        // quote and is not the last loses them.
        {"test_join(4711,'A,B')", "3", "4711|'A|B'"},
        {"test_count()", "0", "0"},
        {"test_join('x)y',z,'w)')", "3", "x)y|z|'w)'"},
        {"  test_join ( a , b , ) ", "3", " a | b | "},
        {"TEST_JOIN('a','b','c')", "3", "a|b|'c'"},
        {"test_join(1,2,3,4,5)", "3", "1|2|3"},
        {"test_count(7)", "70", "70"},
        {"test_twice(1.5,)", "2", "3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        // Old values are planted first, so that the checks below show the call clearing them and
        // not merely finding them empty.
        m_session->GetEnvironment().put("CMD_ERROR_NO=12345678");
        m_session->GetEnvironment().put("CMD_ERROR_DESCRIPTION=earlier");
        CComBSTR result(u"earlier");
        EXPECT_EQ(m_handle->ExecuteStoredProc(B(c.call), result), S_OK);
        EXPECT_EQ(Variable("Errorlevel"), c.errorlevel);
        EXPECT_EQ(result.ToAnsi(), c.result);
        EXPECT_EQ(Variable("CMD_ERROR_NO"), "00000000");
        EXPECT_EQ(Variable("CMD_ERROR_MESSAGE"), "");
        EXPECT_EQ(Variable("CMD_ERROR_SOURCE"), "");
        EXPECT_EQ(Variable("CMD_ERROR_DESCRIPTION"), "");
    }
    EXPECT_FALSE(ReadFile("errlog.err").find("(02066)") != std::string::npos);

    // The two sibling entry points take the same call text and fill the result in the same way: 10
    // * 2 and 10 * 3.
    CComBSTR direct, recursive;
    EXPECT_EQ(m_handle->ExecuteStoredProcDirect(B("test_count(2)"), direct), S_OK);
    EXPECT_EQ(m_handle->ExecRecursiveCheckProc(B("test_count(3)"), recursive), S_OK);
    EXPECT_EQ(direct.ToAnsi() + " " + recursive.ToAnsi(), "20 30");
}

TEST_F(StoredProcedureTest, AFailedCallLeavesErrorlevelAtMinusOneAndTheErrorVariablesCleared) {
    struct Case {
        const char* call;
        int serverErrors; // reported by the command run (2400)
    };
    // The first two fail while the command runs and are logged under both codes. The other three
    // have no known procedure or no call form, and are logged under 2066 alone.
    const Case kCases[] = {
        {"test_twice(-1)", 1},
        {"test_join(too few)", 1},
        {"no_such_proc(1)", 0},
        {"no parenthesis", 0},
        {"", 0},
    };
    // Running totals over the cases: each call adds one line with code 2066, and its serverErrors
    // to those with code 2400.
    int logged = 0, reported = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        // Set to 0 so that the -1 below must come from the failed call.
        m_session->GetEnvironment().put("Errorlevel=0");
        CComBSTR result(u"earlier");
        EXPECT_EQ(m_handle->ExecuteStoredProc(B(c.call), result), E_FAIL);
        EXPECT_EQ(Variable("Errorlevel"), "-1");
        // A failed call leaves the caller's result text as it was.
        EXPECT_EQ(result.ToAnsi(), "earlier");
        EXPECT_EQ(Variable("CMD_ERROR_NO"), "00000000");
        EXPECT_EQ(Variable("CMD_ERROR_DESCRIPTION"), "");
        EXPECT_EQ(LinesWithCode("errlog.err", 2066), ++logged);
        EXPECT_EQ(LinesWithCode("dw_error.err", 2400), reported += c.serverErrors);
    }
    EXPECT_NE(ReadFile("errlog.err")
                  .find("Unhandled Exception in CConnectionBase::ExecuteStoredProc() "
                        "no_such_proc(1)"),
              std::string::npos);
    // The null call text is reported as E_FAIL here, whereas ExecuteWithParameters throws for a
    // null text.
    CComBSTR result;
    EXPECT_EQ(m_handle->ExecuteStoredProc(nullptr, result), E_FAIL) << "a null call text";
    // A null text throws; there is no result to look at.
    EXPECT_THROW(
        (void)m_handle->ExecuteWithParameters(nullptr, adCmdStoredProc, nullptr, 0, nullptr), long);
}

TEST_F(StoredProcedureTest, TheCallIsTracedUnderItsBit) {
    CComBSTR result;
    ASSERT_EQ(m_handle->ExecuteStoredProc(B("test_count(1)"), result), S_OK);
    EXPECT_EQ(ReadFile("dbms_log.txt"), "") << "no trace without the bit";
    // From here on the same kind of call is traced; the file was still empty after the first one.
    Trace(1);
    ASSERT_EQ(m_handle->ExecuteStoredProc(B(" test_count (1)"), result), S_OK);
    const std::string trace = ReadFile("dbms_log.txt");
    // Each search starts where the one before it matched, which proves the order of the three
    // parts. A search from npos finds nothing, so a part that is missing makes the later ones fail
    // too. The name is traced trimmed, the call text with its leading blank, hence the two spaces
    // after the colon.
    const size_t head = trace.find("Executing Stored Procedure:");
    const size_t name = trace.find(" : test_count\r\n", head);
    const size_t call = trace.find(" :  test_count (1)", name);
    EXPECT_TRUE(head != std::string::npos && name != std::string::npos && call != std::string::npos)
        << trace;
}

TEST_F(StoredProcedureTest, CommandErrorVariablesFromACOMError) {
    // The description is made longer than an assignment can hold, to reach the cut checked below.
    const CComPtr<IErrorInfo> info =
        platform::com::ErrorInfoOf(std::u16string(2000, u'd'), u"SQLOLEDB");
    ASSERT_NE(info, nullptr);
    // The last argument makes the error object add a reference of its own, since both it and the
    // smart pointer release the error info at the end.
    const _com_error error(E_FAIL, info.p, true);

    CConnectionBase::SetCommandErrorVariables(m_session.p, error);
    // E_FAIL as eight hexadecimal digits without a prefix, the same width as the cleared value
    // 00000000.
    EXPECT_EQ(Variable("CMD_ERROR_NO"), "80004005");
    EXPECT_EQ(Variable("CMD_ERROR_MESSAGE"), error.ErrorMessage());
    EXPECT_EQ(Variable("CMD_ERROR_SOURCE"), "SQLOLEDB");
    // The limit covers the name and the equals sign too: CMD_ERROR_DESCRIPTION= has 22 characters,
    // which leaves 1001 of the 2000.
    EXPECT_EQ(Variable("CMD_ERROR_DESCRIPTION"),
              std::string(1023 - std::string("CMD_ERROR_DESCRIPTION=").size(), 'd'))
        << "an assignment is cut to 1023 characters";

    CConnectionBase::ClearCommandErrorVariables(m_session.p);
    EXPECT_EQ(Variable("CMD_ERROR_NO"), "00000000");
    EXPECT_EQ(Variable("CMD_ERROR_MESSAGE"), "");
    EXPECT_EQ(Variable("CMD_ERROR_SOURCE"), "");
    EXPECT_EQ(Variable("CMD_ERROR_DESCRIPTION"), "");
    // A null session is accepted and there is nothing to clear.
    CConnectionBase::ClearCommandErrorVariables(nullptr);
}

TEST_F(StoredProcedureTest, PrimaryKeyNamesOnAConnectionOfTheEntrysOwn) {
    // The key is declared as A, B while the table lists B first, so the expected A,B shows that
    // the key's own order counts.
    Run("CREATE TABLE TWO_KEYS (B int, A int, C int, PRIMARY KEY (A, B))");
    Run("CREATE TABLE NO_KEY (A int)");
    struct Case {
        const char* before;
        const char* catalog;
        const char* schema;
        const char* table;
        HRESULT want;
        const char* after;
    };
    // Names are appended to the text passed in, with a comma only if it is not empty: X becomes
    // X,A,B. A null catalog or schema does not narrow the search. A table without a key or a
    // catalog that does not match gives E_FAIL and leaves the text alone.
    const Case kCases[] = {
        {"", nullptr, nullptr, "TWO_KEYS", S_OK, "A,B"},
        {"X", "VANTREL", "dbo", "TWO_KEYS", S_OK, "X,A,B"},
        {"X", nullptr, nullptr, "NO_KEY", E_FAIL, "X"},
        {"", "OTHER", nullptr, "TWO_KEYS", E_FAIL, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.table) + " after " + c.before);
        CComBSTR names = B(c.before);
        EXPECT_EQ(m_entry->ReadPrimaryKeyNames(names, c.catalog, c.schema, c.table), c.want);
        EXPECT_EQ(names.ToAnsi(), c.after);
    }
    // An entry whose connect string cannot open the database throws the failure.
    m_entry->SetConnectString(B(m_db.setup().connect_string + ";User ID=nobody"));
    CComBSTR names;
    EXPECT_THROW(m_entry->ReadPrimaryKeyNames(names, nullptr, nullptr, "TWO_KEYS"), long);
}

} // namespace
