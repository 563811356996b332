// "___LinkElement" on both personalities: the forms of its argument with the links they make, its
// refusals (5 and 6) with their log lines, and the link table's dump file "linkEle.dmp".
#include "jobs/link_element_func.h"

#include "dataobjects/named_record_buffer.h"
#include "functions/framework/public_func_list.h"
#include "link_fixture.h"
#include "script/vtl_db_wd.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class LinkElementFunc : public linktest::PersonalityLinks {
protected:
    void SetUp() override {
        PersonalityLinks::SetUp();
        AddRelationship("T.XREF.AB", "T.A", "T.B");
        AddRelationship("T.XREF.AC", "T.A", "T.C");
        AddRelationship("T.XREF.AC2", "T.A", "T.C");
        AddRelationship("T.XREF.DD", "T.D", "T.D");
        for (int key = 9001; key <= 9030; ++key)
            AddElement(key, key % 2 ? "T.A" : "T.B");
        AddElement(9031, "T.C");
        AddElement(9032, "T.D");
        LogIn();
        m_context.setCU(m_session.p);
    }
    void TearDown() override {
        m_context.init();
        PersonalityLinks::TearDown();
    }
    // The call with the element of the key as the context's record.
    int Call(int key, const char* argument) {
        m_context.setIRecordBuffer(Element(key));
        return m_session->CallInternalFunction(&m_context, "___LinkElement", argument, nullptr);
    }

    VTL_DB_WD m_context;
};

TEST_P(LinkElementFunc, ArgumentFormsAndRefusals) {
    NamedRecordBuffer& named = *m_session->GetNamedRecordBuffers();
    ASSERT_EQ(named.RecordBuffer_Create(m_session->GetFolderByName("ELEMENT"), "Other"), 0);
    ASSERT_EQ(named.Load("Other", Element(9004)), 0);
    m_session->GetEnvironment().put("K=9006");
    m_session->GetEnvironment().put("SQL=9008 OR 1=1");
    m_session->GetEnvironment().put("OPTS=POSITION=3 NUMBER1;2");
    m_session->GetEnvironment().put("REL= t.xref.ab ");

    const std::string prefix = "(" + std::to_string(m_session->GetSessionNumber());
    struct Case {
        const char* argument;
        int key; // of the context's record
        int result;
        const char* row;  // the new row with NUMBER1; null: none
        const char* line; // the 3790 line after its prefix; null: none
    };
    const Case kCases[] = {
        {"", 9001, 5, nullptr, "___LinkElement \"\" -> (5)Argument 1 invalid (empty)"},
        {" \t", 9001, 5, nullptr, "___LinkElement \" \t\" -> (5)Argument 1 invalid (empty)"},
        {"$(UNSET_VARIABLE)", 9001, 5, nullptr,
         "___LinkElement \"$(UNSET_VARIABLE)\" -> (5)Argument 1 invalid (empty)"},
        {"NoSuchRecord", 9001, 5, nullptr,
         "___LinkElement \"NoSuchRecord\" -> (5)Argument 1 invalid"},
        {"QELKEY=99999", 9001, 5, nullptr, nullptr},
        {"'QELKEY=9002 OR 1=1'", 9001, 5, nullptr,
         "___LinkElement \"'QELKEY=9002 OR 1=1'\" -> (5)Argument 1 invalid"},
        {"QELKEY=$(SQL)", 9001, 5, nullptr,
         "___LinkElement \"QELKEY=$(SQL)\" -> (5)Argument 1 invalid"},
        {"QELKEY=9002", 9001, 0, "9001 9002 T.XREF.AB - 0", nullptr},
        {"Other", 9003, 0, "9003 9004 T.XREF.AB - 0", nullptr},
        {"'QELKEY = $(K)' ID=t.xref.AB", 9005, 0, "9005 9006 T.XREF.AB - 0", nullptr},
        {"QELKEY=9008,00000 'ID= T.XREF.AB ' POSITION=5 NUMBER1= 2", 9007, 0,
         "9007 9008 T.XREF.AB 5 2", nullptr},
        {"QELKEY=9010 ID=$(REL) 'POSITION=7 a' position=8 NO_FIELD=1", 9009, 0,
         "9009 9010 T.XREF.AB 8 0", nullptr},
        {"QELKEY=9012 $(OPTS)", 9011, 0, "9011 9012 T.XREF.AB 3 2", nullptr},
        {"QELKEY=9031", 9013, 3, nullptr, nullptr},
        {"QELKEY=9031 ID=T.XREF.AC2", 9013, 0, "9013 9031 T.XREF.AC2 - 0", nullptr},
        {"QELKEY=9032", 9015, 2, nullptr, nullptr},
        {"QELKEY=9032", 9032, 4, nullptr, nullptr},
        {"QELKEY=9002", 9017, 0, "9017 9002 T.XREF.AB - 0", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        const size_t rows = Rows().size();
        const size_t logged = testsupport::LogMessages(3790).size();
        EXPECT_EQ(Call(c.key, c.argument), c.result);
        const Lines all = Rows(", COALESCE(NUMBER1, 0)");
        ASSERT_EQ(all.size(), rows + (c.row ? 1 : 0));
        if (c.row) {
            const std::string row = all.back();
            // Keys, relationship and position, then the number; owner and group are the demo's.
            EXPECT_EQ(row, std::string(c.row).insert(std::string(c.row).rfind(' '), " demo DEMO"));
        }
        const Lines lines = testsupport::LogMessages(3790);
        ASSERT_EQ(lines.size(), logged + (c.line ? 1 : 0));
        if (c.line) {
            // The session's prefix "(<number>(<references>):<folder>)", then the message.
            const std::string& line = lines.back();
            EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
            EXPECT_EQ(line.substr(line.find(")___") + 1), c.line);
        }
    }
}

TEST_P(LinkElementFunc, AContextWithoutTagIsRefused) {
    CPublicFuncVTL* function = m_session->GetInternalFunctions()->Find("___LinkElement");
    ASSERT_NE(function, nullptr);
    int notAContext = 0;
    EXPECT_EQ(function->Execute(reinterpret_cast<VTL_DB_WD*>(&notAContext), "QELKEY=9002", nullptr),
              6);
    EXPECT_EQ(function->Execute(nullptr, "QELKEY=9002", nullptr), 6);
    EXPECT_TRUE(Rows().empty());
}

TEST_P(LinkElementFunc, TheDumpFileHoldsTheTimeAndTheTable) {
    LinkElement& links = Links();
    links.Dump(nullptr);
    const std::string dump = testsupport::ReadFile("linkEle.dmp");
    // ctime's form, its line end and an empty line, each line ended by CR LF.
    const std::regex time(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\r\n\r\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(dump, found, time, std::regex_constants::match_continuous))
        << dump;
    const std::string table = dump.substr(found.length());
    EXPECT_EQ(table.find("\t  1\t\"T.XREF.AB                \" <- \t\"T.A                 \"(3) + "
                         "\t\"T.B                 \"(3)\tP\"PARENT_QELKEY\"\tC\"CHILD_QELKEY\""
                         "\tT\"XREF_ELEMENT\"\r\n"),
              0u)
        << table;
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 7);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\r'), 7);

    // A file that cannot be opened is logged with the system's reason.
    std::filesystem::remove("linkEle.dmp");
    std::filesystem::create_directory("linkEle.dmp");
    links.Dump(nullptr);
    EXPECT_EQ(testsupport::LogMessages(4000),
              Lines{"LinkElement::Dump: cannot open \"linkEle.dmp\": Is a directory"});
}

INSTANTIATE_TEST_SUITE_P(Personalities, LinkElementFunc, testing::Bool(),
                         linktest::PersonalityName);

} // namespace
