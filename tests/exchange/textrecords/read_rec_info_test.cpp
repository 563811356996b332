// "___ReadRecInfo" on each personality: insert, update, both, delete mode and no action with
// their results and counters; pre-, do- and post-commands; blank records; the conversion; its
// refusals; and round trips of every format, writer then reader, by update and by insert.
#include "base/ini_file.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/session.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/temp_dir.h"
#include "support/unreadable_row.h"
#include "text_rows_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using testsupport::WriteFile;

// A function that the commands name: it notes its name, the record's NAME and the session's
// Errorlevel in the log the probes share, and answers the next of its scripted results (0 when
// none is left).
class Probe : public CPublicFuncVTL {
public:
    Probe(CPublicFuncList* owner, const char* name, std::string& log)
        : CPublicFuncVTL(owner, name, 0), m_log(log) {}
    int Execute(VTL_DB_WD* context, const char*, const char*) override {
        char* name = context->getFieldValueAt(context->getFieldNo("NAME"));
        std::string text = name != nullptr ? name : "";
        str_free(&name);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        m_log += std::string(GetName()).substr(3, 3) + ":" + text + "(" +
                 GetUser()->GetEnvString("Errorlevel") + ") ";
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;

private:
    std::string& m_log;
};

class ReadRecInfo : public textrecordstest::TextRowsOnDatabase,
                    public testing::WithParamInterface<bool> {
protected:
    ReadRecInfo() : TextRowsOnDatabase(GetParam()) {}
    void SetUp() override {
        TextRowsOnDatabase::SetUp();
        Store(1, "Anna", "12.5", "2009-02-28", "first");
        Store(2, "Bob", "", "1979-05-15", "second");
        for (const char* name : {"___PreProbe", "___DoProbe", "___PostProbe"}) {
            auto* probe = new Probe(m_session->GetInternalFunctions(), name, m_log);
            m_session->GetInternalFunctions()->add(probe);
        }
    }
    Probe& ProbeOf(const char* name) {
        return *static_cast<Probe*>(m_session->GetInternalFunctions()->Find(name));
    }
    std::string Counters() {
        std::string text;
        for (const char* name :
             {"RecIn_Deleted", "RecIn_Inserted", "RecIn_Updated", "RecIn_RecCount"})
            text += m_session->GetEnvString(name) + " ";
        return text;
    }

    std::string m_log;
};

// The stored rows without their keys, which an insert draws anew.
constexpr const char* kStored = "Anna|12.50|20090228|first\nBob||19790515|second\n";

TEST_P(ReadRecInfo, RecordActionsResultsAndCounters) {
    WriteFile("two.rec", "QELKEY=1\nNAME=Anna2\nNOTE=\n;\nQELKEY=5\nNAME=Eve\nPRICE=1.5\n;\n;;\n");
    WriteFile("new.rec", "#RecInfo 1\r\nQELKEY=6\r\nNAME=Neu\r\nMADE=20100102\r\n;\r\n;;\r\n");
    WriteFile("del.rec", "QELKEY=1\n;\nQELKEY=2\n;\n");
    WriteFile("late.rec", "QELKEY=5\nNAME=Eve\n;\nQELKEY=1\nNAME=Anna2\n;\n;;\n");
    WriteFile("blank.rec", ";\nNAME=   \n;\n;;\n");
    struct Case {
        const char* name;
        const char* argument;
        int result;
        const char* rows;
        const char* counters;
    };
    const Case kCases[] = {
        {"insert and update", ";two.rec;1;1", 0,
         "Anna2|12.50|20090228|first\nBob||19790515|second\nEve|1.50||\n", "0 1 1 2 "},
        // Key 5 is not stored: its -1 is answered though the record before it was updated.
        {"update alone", ";two.rec;1;0", -1, "Anna2|12.50|20090228|first\nBob||19790515|second\n",
         "0 0 1 2 "},
        {"a record after a failed one is still updated", ";late.rec;1;0", -1,
         "Anna2|12.50|20090228|first\nBob||19790515|second\n", "0 0 1 2 "},
        {"insert alone", " ;new.rec;0;1", 0,
         "Anna|12.50|20090228|first\nBob||19790515|second\nNeu||20100102|\n", "0 1 0 1 "},
        // A record whose result is not 0 is answered, the records after it gone over.
        {"no action", ";two.rec;0;0;0", -1, kStored, "0 0 0 2 "},
        {"no flags", ";two.rec", -1, kStored, "0 0 0 2 "},
        {"blank records are not inserted", ";blank.rec;0;1", -1, kStored, "0 0 0 2 "},
        {"update of blank records", ";blank.rec;1;0", -1, kStored, "0 0 0 2 "},
        // Deletions last: the session keeps the deleted records' ids as deleted.
        {"delete with a missing record", ";two.rec;__DELETE__", -1, "Bob||19790515|second\n",
         "1 0 0 2 "},
        {"delete all read", ";del.rec;__delete__ ;1;1", 0, "", "2 0 0 2 "},
    };
    for (const Case& c : kCases) {
        Empty();
        Store(1, "Anna", "12.5", "2009-02-28", "first");
        Store(2, "Bob", "", "1979-05-15", "second");
        EXPECT_EQ(Call("___ReadRecInfo", c.argument), c.result) << c.name;
        EXPECT_EQ(Rows(false), c.rows) << c.name;
        EXPECT_EQ(Counters(), c.counters) << c.name;
    }
}

TEST_P(ReadRecInfo, PreDoAndPostCommands) {
    WriteFile("two.rec", "QELKEY=1\nNAME=Anna2\n;\nQELKEY=2\nNAME=Bob2\n;\n;;\n");
    struct Case {
        const char* name;
        const char* argument;
        const char* probe; // the probe that answers
        std::vector<int> answers;
        int result;
        const char* names; // stored afterwards
        const char* log;
        const char* counters;
    };
    const Case kCases[] = {
        {"pre 2 skips and goes on",
         ";two.rec;1;0;1;pre=___PreProbe;post=___PostProbe",
         "___PreProbe",
         {2, 0},
         0,
         "Anna\nBob2\n",
         "Pre:Anna2(0) Pos:Anna2(2) Pre:Bob2(0) Pos:Bob2(0) ",
         "0 0 1 2 "},
        {"pre 1 skips and stops",
         ";two.rec;1;0;1;pre=___PreProbe",
         "___PreProbe",
         {1, 0},
         1,
         "Anna\nBob\n",
         "Pre:Anna2(0) ",
         "0 0 0 1 "},
        {"pre 0 lets the action run",
         ";two.rec;1;0;1;PRE= ___PreProbe",
         "___PreProbe",
         {0, 0},
         0,
         "Anna2\nBob2\n",
         "Pre:Anna2(0) Pre:Bob2(0) ",
         "0 0 2 2 "},
        {"do instead of the action",
         ";two.rec;1;1;1;do=___DoProbe;post=___PostProbe",
         "___DoProbe",
         {5, 0},
         30,
         "Anna\nBob\n",
         "DoP:Anna2(0) Pos:Anna2(5) DoP:Bob2(0) Pos:Bob2(0) ",
         "0 0 0 2 "},
        {"post in delete mode",
         ";two.rec;__DELETE__;post=___PostProbe",
         "___PostProbe",
         {7},
         7,
         "",
         "Pos:Anna2(0) Pos:Bob2(0) ",
         "2 0 0 2 "},
        {"named items before item 6 are flags",
         ";two.rec;1;pre=___PreProbe",
         "___PreProbe",
         {1},
         0,
         "Anna2\nBob2\n",
         "",
         "0 0 2 2 "},
    };
    for (const Case& c : kCases) {
        Empty();
        Store(1, "Anna", "", "", "");
        Store(2, "Bob", "", "", "");
        m_log.clear();
        ProbeOf(c.probe).answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(Call("___ReadRecInfo", c.argument), c.result) << c.name;
        EXPECT_EQ(RowsOf({"NAME"}), c.names) << c.name;
        EXPECT_EQ(m_log, c.log) << c.name;
        EXPECT_EQ(Counters(), c.counters) << c.name;
    }
}

// A stored record that the database fails to give is no record missing: it is neither inserted
// a second time nor taken for none to update or delete; the records after it are gone over and
// the failure is answered.
TEST_P(ReadRecInfo, AStoredRecordThatCannotBeReadIsNoRecordMissing) {
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "TEXT_ROWS", "2"), SQLITE_OK);
    m_folder->InvalidateCacheAtRecId(nullptr, -1);
    WriteFile("two.rec", "QELKEY=2\nNAME=Bob2\n;\nQELKEY=1\nNAME=Anna2\n;\n;;\n");
    struct Case {
        const char* argument;
        int result;
        const char* counters;
    };
    const Case kCases[] = {
        {";two.rec;1;1", 3, "0 0 1 2 "},
        {";two.rec;1;0", 3, "0 0 1 2 "},
        {";two.rec;__DELETE__", 1, "1 0 0 2 "},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call("___ReadRecInfo", c.argument), c.result) << c.argument;
        EXPECT_EQ(Counters(), c.counters) << c.argument;
        EXPECT_EQ(testsupport::QueryRows(Admin(), "SELECT QELKEY, NAME FROM TEXT_ROWS WHERE "
                                                  "QELKEY <> 1 ORDER BY QELKEY"),
                  "2,Bob")
            << c.argument;
    }
}

TEST_P(ReadRecInfo, ChunksConversionAndKeptValues) {
    // A named line and chunks build one value; an empty value keeps the stored one.
    WriteFile("chunks.rec", "QELKEY=1\nNOTE=abc\nNOTE(6)=xyz\nNOTE(1)=B\nNAME=\n;\n");
    EXPECT_EQ(Call("___ReadRecInfo", ";chunks.rec;1;0"), 0);
    EXPECT_EQ(RowsOf({"NAME", "NOTE"}), "Anna|aBc   xyz\nBob|second\n");
    // "-c" converts to the OEM character set; so does RecinfoCode "screen" in section MISC.
    WriteFile("oem.rec", "QELKEY=1\nNAME=\xe4\xf6\n;\nQELKEY=2\nNAME=\xc4\n;\n");
    EXPECT_EQ(Call("___ReadRecInfo", ";oem.rec -c;1;0"), 0);
    EXPECT_EQ(RowsOf({"NAME"}), "\x84\x94\n\x8e\n");
    EXPECT_EQ(Call("___ReadRecInfo", ";oem.rec;1;0"), 0);
    EXPECT_EQ(RowsOf({"NAME"}), "\xe4\xf6\n\xc4\n");
    m_session->GetIniFile()->Set("MISC", "RecinfoCode", "  Screen");
    EXPECT_EQ(Call("___ReadRecInfo", ";oem.rec;1;0"), 0);
    EXPECT_EQ(RowsOf({"NAME"}), "\x84\x94\n\x8e\n");
    EXPECT_EQ(Call("___ReadRecInfo", ";oem.rec -c0;1;0"), 0);
    EXPECT_EQ(RowsOf({"NAME"}), "\xe4\xf6\n\xc4\n");
}

TEST_P(ReadRecInfo, Refusals) {
    VTL_DB_WD noFolder;
    noFolder.setCU(m_session.p);
    struct Case {
        const char* argument;
        VTL_DB_WD* context;
        int result;
    };
    const Case kCases[] = {
        {"", &m_context, -1},
        {";two.rec;1;1", &noFolder, -8},
        {";missing.rec;1;1", &m_context, -2},
        {";;1;1", &m_context, -2},
        {";sdf;1;1", &m_context, -2},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Call("___ReadRecInfo", c.argument, c.context), c.result) << c.argument;
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___ReadRecInfo", ";x;1;1", nullptr), -1);
    const std::vector<std::string> logged = testsupport::LogMessages(3247);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("missing.rec : ", 0), 0u) << logged[0];
    EXPECT_EQ(RowsOf({"NAME"}), "Anna\nBob\n");
}

// Writer then reader: the rows read back by update, and by insert into the emptied folder, equal
// the rows written (apart from the keys an insert draws).
class RoundTrip : public ReadRecInfo {
protected:
    void Check(const char* writer, const char* writerArgument, const char* readArgument,
               const std::string& note) {
        Empty();
        const std::string full = "Full length text with all forty chars...";
        ASSERT_EQ(full.size(), 40u);
        Store(1, "Quote\"d", "-1234.56", "1999-12-31", note);
        Store(2, "Bob", "0.5", "2000-02-29", full);
        Store(3, "   ", "", "", "");
        const std::string rows = Rows();
        ASSERT_EQ(Call("___WriteSTD", "all.std -o"), 0);
        ASSERT_EQ(Call(writer, writerArgument), 0);
        // By update, after the stored values changed. An update never empties a stored field:
        // the row whose values are blank keeps what it holds.
        Run("UPDATE TEXT_ROWS SET NAME = 'changed', PRICE = 1, NOTE = 'changed'");
        Run(std::string("UPDATE TEXT_ROWS SET MADE = ") +
            (m_oracle ? "TO_DATE('2020-01-01', 'YYYY-MM-DD')" : "'2020-01-01'") +
            " WHERE MADE IS NOT NULL");
        m_folder->InvalidateCacheAtRecId(nullptr, -1);
        EXPECT_EQ(Call("___ReadRecInfo", readArgument), 0);
        std::string updated = rows;
        updated.replace(updated.find("3||||"), 5, "3|changed|1.00||changed");
        EXPECT_EQ(Rows(), updated);
        // By insert into the emptied folder; the row of blank values comes back too (its key
        // in the file makes it no blank record).
        Empty();
        EXPECT_EQ(Call("___ReadRecInfo", readArgument), 0);
        std::string withoutKeys;
        for (std::size_t at = 0; at < rows.size(); at = rows.find('\n', at) + 1) {
            const std::size_t bar = rows.find('|', at);
            withoutKeys += rows.substr(bar + 1, rows.find('\n', at) + 1 - bar - 1);
        }
        EXPECT_EQ(Rows(false), withoutKeys);
    }
};

TEST_P(RoundTrip, RecInfo) {
    Check("___WriteRecInfo", "all.rec -o", ";all.rec;1;1",
          "O'Neil \"x\"\n\ttab\\back\r\xe4\xf6\xfc\xdf\x80");
}

// SDF and CDF carry no line breaks, and CDF no quotes or commas inside values.
TEST_P(RoundTrip, Sdf) {
    Check("___WriteSDF", "all.sdf -o -all", ";sdf all.sdf all.std;1;1",
          "O'Neil, \"x\"\ttab\\back \xe4\xf6\xfc\xdf\x80");
}

TEST_P(RoundTrip, Cdf) {
    Check("___WriteSDF", "all.cdf -o -all cdf", ";all.cdf cdf all.std;1;1",
          "ONeil\ttab\\back \xe4\xf6\xfc\xdf\x80");
}

INSTANTIATE_TEST_SUITE_P(Personalities, RoundTrip, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSQL";
                         });

INSTANTIATE_TEST_SUITE_P(Personalities, ReadRecInfo, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSQL";
                         });

} // namespace
