// "___WriteSDF", "___WriteSTD" and "___WriteRecInfo" on each personality: the files of a small
// folder byte for byte against expected files, the record sources, "-a" and "-o", the Save As
// dialog, and the answers to wrong contexts, refused and uncreatable files.
#include "platform/com/variant_text.h"
#include "support/fault_write.h"
#include "support/faulted_child.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "support/unreadable_row.h"
#include "support/view_double.h"
#include "text_rows_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;

const std::string kExpected = TEXTRECORDS_EXPECTED_DIR;

// The number of the text as the system reads it; NaN for none.
double Number(const std::string& text) {
    double value = 0;
    return SUCCEEDED(platform::com::ParseDouble(std::u16string(text.begin(), text.end()), &value))
               ? value
               : std::nan("");
}

class WriteTextRecords : public textrecordstest::TextRowsOnDatabase,
                         public testing::WithParamInterface<bool> {
protected:
    WriteTextRecords() : TextRowsOnDatabase(GetParam()) {}
    void SetUp() override {
        TextRowsOnDatabase::SetUp();
        Store(1, "Anna", "12.5", "2009-02-28", "O'Neil, \"quoted\"\t\\ \xe4\xf6\xfc");
        Store(2, "Bob", "", "1979-05-15", "");
        Store(3, "   ", "-0.25", "", "line\nbreak");
    }
};

TEST_P(WriteTextRecords, EachFormatAsExpected) {
    struct Case {
        const char* function;
        const char* argument;
        const char* file;
    };
    const Case kCases[] = {
        {"___WriteSDF", "rows.sdf -o -all", "rows.sdf"},
        {"___WriteSDF", "rows.cdf -o -all cdf NAME,MADE, unknown DATELA;PRICE", "rows.cdf"},
        {"___WriteSDF", "rows.all.cdf -o -all -cdf unknown only", "rows.all.cdf"},
        {"___WriteSDF", "rows.tab -TAB -O -ALL", "rows.tab"},
        {"___WriteSTD", "rows.std -o", "rows.std"},
        {"___WriteRecInfo", "rows.rec -o", "rows.rec"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(c.function, c.argument), 0) << c.argument;
        // The personalities report other decimals and widths for their dates: the STD and
        // RecInfo files of Oracle have their own expected files.
        const std::string own = kExpected + "/oracle/" + c.file;
        const std::string expected =
            m_oracle && std::filesystem::exists(own) ? own : kExpected + "/" + c.file;
        EXPECT_EQ(ReadFile(c.file), ReadFile(expected)) << c.argument;
    }
}

// A client view whose focus is a selection of the folder holding one record.
class FocusView : public testsupport::ViewDouble {
public:
    explicit FocusView(IVantrelSelection* focus) : m_focus(focus) {}
    HRESULT get_Focus(IViewBase*, IVantrelSelection** selection) override {
        *selection = m_focus;
        if (m_focus != nullptr)
            m_focus->AddRef();
        return S_OK;
    }

private:
    CComPtr<IVantrelSelection> m_focus;
};

TEST_P(WriteTextRecords, RecordSources) {
    // A selection of the folder holding record 2 alone.
    CComPtr<IVantrelSelection> selection;
    ASSERT_EQ(m_folder->CreateSelection(&selection), S_OK);
    LONG id = 0;
    Record(2)->get_RecID(&id);
    selection->PutRecId(-1, id);

    VTL_DB_WD withSelection(m_context);
    withSelection.setISelection(selection);
    VTL_DB_WD withRecord(m_context);
    withRecord.setIRecordBuffer(Record(1));
    FocusView view(selection);
    VTL_DB_WD withView(m_context);
    withView.setIView(&view);
    struct Case {
        const char* name;
        VTL_DB_WD* context;
        const char* argument;
        const char* names; // the NAME lines of the RecInfo file
    };
    const Case kCases[] = {
        {"the context's selection", &withSelection, "", "NAME=Bob\r\n"},
        {"all without a selection", &m_context, "", "NAME=Anna\r\nNAME=Bob\r\nNAME= \r\n"},
        {"all over a selection", &withSelection, "-all", "NAME=Anna\r\nNAME=Bob\r\nNAME= \r\n"},
        {"one: the record", &withRecord, "-one", "NAME=Anna\r\n"},
        {"one: the view's focus", &withView, "-one", "NAME=Bob\r\n"},
        {"one: neither", &m_context, "-one", ""},
    };
    for (const Case& c : kCases) {
        for (const char* function : {"___WriteRecInfo", "___WriteSDF"}) {
            const std::string file = std::string(function) + ".out";
            const std::string format = std::string(function) == "___WriteSDF" ? " -cdf NAME" : "";
            EXPECT_EQ(Call(function, file + " -o " + c.argument + format, c.context), 0) << c.name;
            std::string names;
            const std::string text = ReadFile(file);
            if (format.empty()) {
                for (std::size_t at = text.find("NAME="); at != std::string::npos;
                     at = text.find("NAME=", at + 1))
                    names += text.substr(at, text.find('\n', at) + 1 - at);
                EXPECT_EQ(text.substr(text.size() - 4), ";;\r\n") << c.name;
            } else {
                for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
                    const std::string line = text.substr(at, text.find('\n', at) + 1 - at);
                    const std::string value = line.substr(1, line.size() - 4);
                    names += "NAME=" + (value.empty() ? std::string(" ") : value) + "\r\n";
                }
            }
            EXPECT_EQ(names, c.names) << c.name << " " << function;
        }
    }
}

TEST_P(WriteTextRecords, AppendOverwriteAndTheSaveAsDialog) {
    // With -a, CDF and tab append, SDF rewrites, all without asking.
    testsupport::WriteFile("old.cdf", "old\r\n");
    testsupport::WriteFile("old.tab", "old\r\n");
    testsupport::WriteFile("old.sdf", "old\r\n");
    EXPECT_EQ(Call("___WriteSDF", "old.cdf -a -one cdf NAME"), 0);
    EXPECT_EQ(Call("___WriteSDF", "old.tab -a -tab -one NAME"), 0);
    EXPECT_EQ(Call("___WriteSDF", "old.sdf -a -one"), 0);
    EXPECT_EQ(ReadFile("old.cdf"), "old\r\n");
    EXPECT_EQ(ReadFile("old.tab"), "old\r\n");
    EXPECT_EQ(ReadFile("old.sdf"), "");
    EXPECT_EQ(Call("___WriteSDF", "old.cdf -a -all cdf NAME"), 0);
    EXPECT_EQ(ReadFile("old.cdf"), "old\r\n'Anna'\r\n'Bob'\r\n''\r\n");
    EXPECT_TRUE(m_client->CallsOf("FileDialog").empty());

    // Without -o an existing file opens the Save As dialog: cancelled, -1 and the file as it
    // was; for STD and RecInfo -a only cancels -o. A new file is taken without asking.
    struct Case {
        const char* function;
        const char* argument;
    };
    const Case kCases[] = {
        {"___WriteSDF", "old.tab -tab"},   {"___WriteSDF", "old.tab -cdf"},
        {"___WriteSDF", "old.tab"},        {"___WriteSTD", "old.tab -o -a"},
        {"___WriteRecInfo", "old.tab -a"},
    };
    const std::string before = ReadFile("old.tab");
    for (const Case& c : kCases) {
        m_client->ClearCalls();
        m_client->ScriptText("FileDialog", "");
        EXPECT_EQ(Call(c.function, c.argument), -1) << c.argument;
        EXPECT_EQ(m_client->CallsOf("FileDialog").size(), 1u) << c.argument;
        EXPECT_EQ(ReadFile("old.tab"), before) << c.argument;
    }
    m_client->ClearCalls();
    EXPECT_EQ(Call("___WriteRecInfo", "new.rec"), 0);
    EXPECT_TRUE(m_client->CallsOf("FileDialog").empty());
    // The dialog's choice is written.
    m_client->ScriptText("FileDialog", "chosen.std");
    EXPECT_EQ(Call("___WriteSTD", "new.rec"), 0);
    EXPECT_EQ(ReadFile("chosen.std").substr(0, 19), "QELKEY     N 18 0\r\n");
}

TEST_P(WriteTextRecords, IntegersAreWrittenWithAllTheirDigits) {
    // An integer column reports the size of its bytes (4 for int); its column in the files is as
    // wide as its widest value, so no digit is lost, and RecInfo reads it back whole.
    Run("CREATE TABLE INT_ROWS (QELKEY numeric(18,0) NOT NULL PRIMARY KEY, I int, S smallint)");
    Run("INSERT INTO INT_ROWS (QELKEY, I, S) VALUES (1, -2147483648, 12345)");
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(m_session->GetFolder(logintest::B("INT_ROWS"), &folder), S_OK);
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIFolder(folder);
    struct Case {
        const char* function;
        const char* argument;
        const char* file;
        const char* text;
    };
    const Case kCases[] = {
        {"___WriteSDF", "i.sdf -o -all", "i.sdf", "1                 -214748364812345 \r\n"},
        {"___WriteSDF", "i.cdf -o -all -cdf", "i.cdf", "1,'-2147483648','12345'\r\n"},
        {"___WriteSDF", "i.tab -o -all -tab", "i.tab", "1\t-2147483648\t12345\r\n"},
        {"___WriteSTD", "i.std -o", "i.std",
         "QELKEY     N 18 0\r\nI          C 11 0\r\nS          C 6 0\r\n"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(c.function, c.argument, &context), 0) << c.argument;
        EXPECT_EQ(ReadFile(c.file), c.text) << c.argument;
    }
    testsupport::WriteFile("i.rec", "QELKEY=2\nI=1234567890\nS=-32768\n;\n;;\n");
    EXPECT_EQ(Call("___ReadRecInfo", ";i.rec;0;1", &context), 0);
    EXPECT_EQ(Call("___WriteSDF", "i.sdf -o -all", &context), 0);
    // The inserted record takes a new key.
    const std::string lines = ReadFile("i.sdf");
    EXPECT_EQ(lines.substr(lines.find('\n') + 1 + 18), "1234567890 -32768\r\n") << lines;
    context.init();
}

TEST_P(WriteTextRecords, NumbersReadBackAsTheyWereWritten) {
    // A float column as the links' NUMBER1, 15 wide: SDF rounds into the width, CDF and tab
    // keep every digit.
    Run("CREATE TABLE NUMBER_ROWS (QELKEY numeric(18,0) NOT NULL PRIMARY KEY, NUMBER1 float)");
    struct Case {
        const char* stored;
        double sdf; // the value the SDF file reads back as
    };
    const Case kCases[] = {
        {"1e20", 1e20},
        {"-1e20", -1e20},
        {"1.5e-7", 1.5e-7},
        {"0", 0},
        {"-2.5", -2.5},
        {"0.1", 0.1},
        {"123456789012345", 123456789012345.0},
        {"-123456789012345", -1.23456789e14},
        {"1234567890123456789", 1.23456789e18},
        {"1.7976931348623157e308", 1.79769313e308},
        {"-1.7976931348623157e308", -1.7976931e308},
        {"1e125", 1e125},
    };
    std::vector<double> stored;
    std::vector<double> sdf;
    for (const Case& c : kCases) {
        // Oracle's numbers end below 1e126.
        if (GetParam() && std::fabs(Number(c.stored)) >= 1e126)
            continue;
        Run("INSERT INTO NUMBER_ROWS (QELKEY, NUMBER1) VALUES (" +
            std::to_string(stored.size() + 1) + ", " + c.stored + ")");
        stored.push_back(Number(c.stored));
        sdf.push_back(c.sdf);
    }
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(m_session->GetFolder(logintest::B("NUMBER_ROWS"), &folder), S_OK);
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIFolder(folder);
    // The values as the folder reads them, in key order.
    const auto values = [&] {
        std::vector<double> read;
        const std::string rows = RowsOf({"NUMBER1"}, folder);
        for (std::size_t at = 0; at < rows.size(); at = rows.find('\n', at) + 1)
            read.push_back(Number(rows.substr(at, rows.find('\n', at) - at)));
        return read;
    };
    ASSERT_EQ(values(), stored);
    ASSERT_EQ(Call("___WriteSTD", "n.std -o", &context), 0);
    for (const char* file : {"n.sdf -o -all", "n.cdf -o -all -cdf", "n.tab -o -all -tab"})
        ASSERT_EQ(Call("___WriteSDF", file, &context), 0) << file;
    EXPECT_EQ(ReadFile("n.std"), "QELKEY     N 18 0\r\nNUMBER1    N 15 0\r\n");
    struct Read {
        const char* argument;
        const std::vector<double>& want;
    };
    for (const Read& r :
         {Read{";sdf n.sdf n.std;1;1", sdf}, Read{";cdf n.cdf n.std;1;1", stored}}) {
        Run("DELETE FROM NUMBER_ROWS");
        folder->InvalidateCacheAtRecId(nullptr, -1);
        EXPECT_EQ(Call("___ReadRecInfo", r.argument, &context), 0) << r.argument;
        EXPECT_EQ(values(), r.want) << r.argument << "\n" << ReadFile("n.sdf");
    }
    // Each tab line is the CDF line with a tab for the comma.
    std::string tab = ReadFile("n.cdf");
    std::replace(tab.begin(), tab.end(), ',', '\t');
    EXPECT_EQ(ReadFile("n.tab"), tab);
    context.init();
}

// A failed write (a full disk, a failed device) or a kill at any write leaves the earlier file
// whole and nothing beside it; the answer is the system's error number (SDF, STD) or 2 (CDF,
// tab, RecInfo), replaced or appended to alike.
TEST_P(WriteTextRecords, AFailedWriteKeepsTheEarlierFile) {
    std::filesystem::create_directory("out");
    const std::string old = "old\r\n";
    struct Case {
        const char* function;
        const char* argument;
        const char* file;
        bool errorNumber; // answered with the error number, else 2
    };
    const Case kCases[] = {
        {"___WriteSDF", "out/rows.sdf -o -all", "out/rows.sdf", true},
        {"___WriteSDF", "out/rows.sdf -a -all", "out/rows.sdf", true},
        {"___WriteSDF", "out/rows.cdf -a -all cdf", "out/rows.cdf", false},
        {"___WriteSDF", "out/rows.tab -o -all -tab", "out/rows.tab", false},
        {"___WriteSTD", "out/rows.std -o", "out/rows.std", true},
        {"___WriteRecInfo", "out/rows.rec -o -all", "out/rows.rec", false},
    };
    for (const Case& c : kCases) {
        for (const int error : {ENOSPC, EIO}) {
            for (int nth = 1;; ++nth) {
                testsupport::WriteFile(c.file, old);
                testsupport::FaultWrite fault("out");
                fault.FailFrom(nth, error);
                const int answer = Call(c.function, c.argument);
                if (fault.Count() < nth) {
                    EXPECT_EQ(answer, 0) << c.argument;
                    EXPECT_GT(nth, 1) << c.argument << ": no write was caught";
                    break;
                }
                EXPECT_EQ(answer, c.errorNumber ? error : 2) << c.argument << " write " << nth;
                EXPECT_EQ(ReadFile(c.file), old) << c.argument << " write " << nth;
                EXPECT_EQ(testsupport::EntriesIn("out"), 1) << c.argument << " write " << nth;
            }
        }
        for (int nth = 1;; ++nth) {
            testsupport::WriteFile(c.file, old);
            const std::optional<int> answer = testsupport::AnswerOfAChildEndedAtWrite(
                "out", nth, [&] { return Call(c.function, c.argument); });
            if (answer) {
                EXPECT_EQ(*answer, 0) << c.argument;
                EXPECT_GT(nth, 1) << c.argument << ": no write was caught";
                break;
            }
            EXPECT_EQ(ReadFile(c.file), old) << c.argument << " ended at write " << nth;
            EXPECT_EQ(testsupport::EntriesIn("out"), 1) << c.argument << " ended at write " << nth;
        }
        std::filesystem::remove(c.file);
    }
}

// A record of the source that the database fails to give is no record to leave out: the file
// would be short of it, so each writer keeps the earlier file, answers the failure and logs it.
// An argument whose values cannot be read names no file to write.
TEST_P(WriteTextRecords, ARecordThatCannotBeReadKeepsTheEarlierFile) {
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "TEXT_ROWS", "2"), SQLITE_OK);
    m_folder->InvalidateCacheAtRecId(nullptr, -1);
    const std::string old = "old\r\n";
    struct Case {
        const char* function;
        const char* argument;
        const char* file;
        int answer;
        int logged; // the error log's code
    };
    const Case kCases[] = {
        {"___WriteSDF", "rows.sdf -o -all", "rows.sdf", EIO, 3170},
        {"___WriteSDF", "rows.sdf -a -all", "rows.sdf", EIO, 3170},
        {"___WriteSDF", "rows.cdf -a -all cdf", "rows.cdf", 2, 3190},
        {"___WriteSDF", "rows.tab -o -all -tab", "rows.tab", 2, 3190},
        {"___WriteRecInfo", "rows.rec -o -all", "rows.rec", 2, 3190},
        {"___WriteRecInfo", "rows.rec -o", "rows.rec", 2, 3190},
    };
    for (const Case& c : kCases) {
        testsupport::WriteFile(c.file, old);
        const size_t before = testsupport::LogMessages(c.logged).size();
        EXPECT_EQ(Call(c.function, c.argument), c.answer) << c.function << " " << c.argument;
        EXPECT_EQ(ReadFile(c.file), old) << c.function << " " << c.argument;
        const std::vector<std::string> lines = testsupport::LogMessages(c.logged);
        ASSERT_EQ(lines.size(), before + 1) << c.function << " " << c.argument;
        EXPECT_NE(lines.back().find("cannot be read"), std::string::npos) << lines.back();
    }
    m_client->ClearCalls();
    m_client->ScriptText("FileDialog", "chosen.sdf");
    EXPECT_EQ(Call("___WriteSDF", "#(Where db=TEXT_ROWS QELKEY=2 \"#NAME\") -o"), -1);
    EXPECT_TRUE(m_client->CallsOf("FileDialog").empty());
    EXPECT_FALSE(std::filesystem::exists("chosen.sdf"));
}

TEST_P(WriteTextRecords, RefusalsAndFilesThatCannotBeMade) {
    std::filesystem::create_directory("adir");
    struct Case {
        const char* function;
        std::string argument;
        int result;
    };
    const Case kCases[] = {
        {"___WriteSDF", "adir -o", EISDIR},
        {"___WriteSTD", "adir -o", EISDIR},
        {"___WriteSDF", "adir -o -cdf", 2},
        {"___WriteSDF", "adir -a -tab", 2},
        {"___WriteRecInfo", "adir -o", 2},
        {"___WriteSTD", "__MSK_DB__ -o", -1},
        {"___WriteRecInfo", std::string(256, 'n') + " -o", -2},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Call(c.function, c.argument), c.result) << c.function << " " << c.argument;
    EXPECT_EQ(testsupport::LogMessages(3170).size(), 2u);
    EXPECT_EQ(testsupport::LogMessages(3190).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(std::string(255, 'n')));
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args[0], "not supported ___WriteSTD(__MSK_DB__)");
    // No working-data context, or none with a folder.
    VTL_DB_WD noFolder;
    noFolder.setCU(m_session.p);
    for (const char* function : {"___WriteSDF", "___WriteSTD", "___WriteRecInfo"}) {
        EXPECT_EQ(Call(function, "x.out -o", &noFolder), -1) << function;
        EXPECT_EQ(m_session->CallInternalFunction(nullptr, function, "x.out -o", nullptr), -1);
    }
    EXPECT_FALSE(std::filesystem::exists("x.out"));
}

INSTANTIATE_TEST_SUITE_P(Personalities, WriteTextRecords, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSQL";
                         });

} // namespace
