// Canaries in every text column of a part and of a document: each value is set in turn into each
// column, then the lines made from the record are run (the document type's command of the edit,
// a shell line, an SQL statement and the delete's command, each taking the column in). No canary
// may run (no error-log line of "___ErrLog", no file outside the installation's folders), and
// every value arrives as it was, or the call refuses it with the substitution's reason.
#include "base/heap_text.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/record_object.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using logintest::B;

// The canaries; "<outside>" is replaced by a folder beside the installation.
const char* const kCanaries[] = {
    "x; ___ErrLog CANARY",
    "x) wr(<outside>/c) y",
    "#(Call ___ErrLog CANARY)",
    "$(USERID)",
    "\"",
    "..",
    "a\nb",
    "x ",
    "a\x01z",
};

// The error-log code of "___ErrLog" and of a value refused for a line.
constexpr int kErrLog = 99999;
constexpr int kRefusedValue = 4714;

class LineCanary : public logintest::LoginOnDatabase,
                   public testing::WithParamInterface<std::tuple<bool, int>> {
protected:
    LineCanary() : LoginOnDatabase(std::get<0>(GetParam())) {}
    void SetUp() override {
        MakeDatabase(true);
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, "DEMO", m_made.demo_password), S_OK);
        fs::create_directory("outside");
        m_outside = fs::absolute("outside").string();
        m_canary = kCanaries[std::get<1>(GetParam())];
        const std::size_t at = m_canary.find("<outside>");
        if (at != std::string::npos)
            m_canary.replace(at, 9, m_outside);
    }
    void TearDown() override {
        m_session.Release();
        LoginOnDatabase::TearDown();
    }
    void Run(const std::string& statement) { Admin()->Execute(B(statement), nullptr, adCmdText); }
    std::string Text(const std::string& statement) {
        _RecordsetPtr rows = Admin()->Execute(B(statement), nullptr, adCmdText);
        CComVariant value = rows->GetFields()->GetItem(CComVariant(LONG{0}))->GetValue();
        if (value.vt == VT_NULL || value.vt == VT_EMPTY)
            return "(null)";
        value.ChangeType(VT_BSTR);
        return CComBSTR(value.bstrVal).ToAnsi();
    }
    // The text without the blanks that pad a fixed-width column (an Oracle CHAR column).
    static std::string Unpadded(std::string text) {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
    static std::string Literal(const std::string& text) {
        std::string literal = "'";
        for (const char c : text) {
            literal += c;
            if (c == '\'')
                literal += c;
        }
        return literal + "'";
    }
    // The text columns of the element table that can hold the canary, by their defined size.
    std::vector<std::string> TextColumns() {
        _RecordsetPtr rows =
            Admin()->Execute(B("SELECT * FROM ELEMENT WHERE 1 = 0"), nullptr, adCmdText);
        std::vector<std::string> columns;
        FieldsPtr fields = rows->GetFields();
        for (LONG i = 0; i < fields->GetCount(); ++i) {
            FieldPtr field = fields->GetItem(CComVariant(i));
            const LONG type = field->GetType();
            const bool text = type == adVarChar || type == adChar || type == adVarWChar ||
                              type == adWChar || type == adLongVarChar || type == adLongVarWChar;
            const LONG size = field->GetDefinedSize();
            if (text && (size <= 0 || size >= static_cast<LONG>(m_canary.size() + 8)))
                columns.push_back(field->GetName().ToAnsi());
        }
        return columns;
    }
    // The error-log lines of "___ErrLog" that a canary wrote: a canary ran.
    static int CanaryRuns() {
        int runs = 0;
        for (const std::string& message : testsupport::LogMessages(kErrLog))
            runs += message.find("CANARY") != std::string::npos;
        return runs;
    }
    bool OutsideWritten() const { return !fs::is_empty(m_outside); }

    CComPtr<CVANTRELUser> m_session;
    std::string m_outside;
    std::string m_canary;
};

// Each line made from a record: the function, its argument ("<COL>" the column), and where the
// value must arrive as it was when the call answers 0 (a statement reading the record back, with
// "<KEY>" its key), or null when the line only must not run the value.
struct Line {
    const char* function;
    const char* argument;
    const char* readBack;
};

const Line kLines[] = {
    // The document type's NEW0 line, "md(#(PATH00)); wr(#(DOCNAME0)) Document #(NAME)".
    {"___EditDocument", "0", nullptr},
    {"___Shell", "wr(canary-shell.txt) #(<COL>)", nullptr},
    {"___Shell", "___ChangeField -s CANARY_SYMBOL=@(<COL>)", nullptr},
    {"___YRQCmd", "UPDATE ELEMENT SET DESCRIPTION = @(<COL>) WHERE QELKEY = #(QELKEY)",
     "SELECT DESCRIPTION FROM ELEMENT WHERE QELKEY = <KEY>"},
    {"___YRQCmd", "UPDATE ELEMENT SET DESCRIPTION = '@(<COL>)' WHERE QELKEY = #(QELKEY)",
     "SELECT DESCRIPTION FROM ELEMENT WHERE QELKEY = <KEY>"},
};

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), by), at += by.size();
    return text;
}

TEST_P(LineCanary, NoCanaryRunsAndEveryValueArrivesAsItWasOrIsRefused) {
    int pairs = 0;
    for (const char* element : {"Document demo", "Part demo"}) {
        const std::string key = Text("SELECT QELKEY FROM ELEMENT WHERE NAME = " + Literal(element));
        ASSERT_NE(key, "(null)") << element;
        for (const std::string& column : TextColumns()) {
            const std::string before =
                Text("SELECT " + column + " FROM ELEMENT WHERE QELKEY = " + key);
            try {
                Run("UPDATE ELEMENT SET " + column + " = " + Literal(m_canary) +
                    " WHERE QELKEY = " + key);
            } catch (...) {
                continue; // a column the schema keeps from such a value
            }
            for (const Line& line : kLines) {
                // Each line starts from the canary (the edit's file check may have written a file
                // column after a document was made).
                Run("UPDATE ELEMENT SET " + column + " = " + Literal(m_canary) +
                    " WHERE QELKEY = " + key);
                CComPtr<IRecordBuffer> record = testsupport::StoredRecord(
                    *m_session, m_session->GetFolderByName("ELEMENT"), std::stoi(key));
                if (record == nullptr)
                    break; // a record the folder no longer reads with that value
                const std::string label = std::string(element) + " " + column + " [" + m_canary +
                                          "] " + line.function + " " + line.argument;
                VTL_DB_WD context;
                context.init();
                context.setCU(m_session.p);
                context.setIRecordBuffer(record);
                const std::string argument = Replaced(line.argument, "<COL>", column);
                const int refusedBefore =
                    static_cast<int>(testsupport::LogMessages(kRefusedValue).size());
                const int result = m_session->CallInternalFunction(&context, line.function,
                                                                   argument.c_str(), nullptr);
                ++pairs;
                EXPECT_EQ(CanaryRuns(), 0) << label;
                EXPECT_FALSE(OutsideWritten()) << label;
                // The edit's file check writes the file columns of a document it made.
                const bool fileColumn = std::string(line.function) == "___EditDocument" &&
                                        column.rfind("FILE_", 0) == 0 && result == 0;
                if (!fileColumn) {
                    EXPECT_EQ(
                        Unpadded(Text("SELECT " + column + " FROM ELEMENT WHERE QELKEY = " + key)),
                        Unpadded(m_canary))
                        << label;
                }
                const bool refused =
                    static_cast<int>(testsupport::LogMessages(kRefusedValue).size()) >
                    refusedBefore;
                if (refused) {
                    EXPECT_NE(result, 0) << label;
                }
                if (line.readBack != nullptr && result == 0 && column != "DESCRIPTION") {
                    EXPECT_EQ(Unpadded(Text(Replaced(line.readBack, "<KEY>", key))),
                              Unpadded(m_canary))
                        << label;
                }
                std::error_code ignored;
                fs::remove_all("documents", ignored);
                fs::remove_all("db/documents", ignored);
            }
            Run("UPDATE ELEMENT SET " + column + " = " +
                (before == "(null)" ? std::string("NULL") : Literal(before)) +
                " WHERE QELKEY = " + key);
        }
    }
    EXPECT_GT(pairs, 0);
    RecordProperty("pairs", pairs);
}

INSTANTIATE_TEST_SUITE_P(Canaries, LineCanary,
                         testing::Combine(testing::Values(false, true),
                                          testing::Range(0,
                                                         static_cast<int>(std::size(kCanaries)))),
                         [](const testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Oracle" : "MSSql") +
                                    "_" + std::to_string(std::get<1>(info.param));
                         });

} // namespace
