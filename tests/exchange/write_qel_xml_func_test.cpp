// "___WriteQelXml" on each personality: the entries of the record list (element types, folders,
// flags, quoted, empty and unknown names, keys that are no record ids) with the record function's
// calls and the progress shown, a function that fails, one that changes the map, one that starts
// another "___WriteQelXml", and the answers to missing words, maps and files.
#include "exchange/export_xml_doc.h"
#include "export_fixture.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/named_maps.h"
#include "script/vtl_db_wd.h"
#include "support/fault_write.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "support/unreadable_row.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::LogMessages;
using testsupport::ReadFile;

// The record function of the tests: notes each call as "NAME|argument|text", writes the record
// into the current document with the argument as the extra pair FLAG, then does what the test
// asks (the writer's result when it asks nothing).
class RecordFunction : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override {
        CComVariant name;
        context->getIRecordBuffer()->GetValue(CComVariant(u"NAME"), &name);
        name.ChangeType(VT_BSTR);
        calls.push_back((name.vt == VT_BSTR ? CComBSTR(name.bstrVal).ToAnsi() : "?") + "|" +
                        (argument ? argument : "(null)") + "|" + (text ? text : "(null)"));
        const std::string line = std::string("writeXml __CURRENT__ \"FLAG=") + argument + "\"";
        const int written = CallPublic(context, "___RecordBuffer", line.c_str(), nullptr);
        return then ? then(context) : written;
    }

    std::vector<std::string> calls;
    std::function<int(VTL_DB_WD*)> then;
};

class WriteQelXml : public exporttest::ExportOnDatabase, public testing::WithParamInterface<bool> {
protected:
    WriteQelXml() : ExportOnDatabase(GetParam()) {}
    void SetUp() override {
        ExportOnDatabase::SetUp();
        TypeAttributes({{"IdentityFolder", "EXPORT_ROWS"}});
        StoreRows({{1, "Pump"}, {2, "Valve"}, {3, "Gear"}});
        Run("INSERT INTO EXPORT_MORE (QELKEY, DESCRIPTION) VALUES (1, 'more')");
        for (int key = 1; key <= 3; ++key)
            m_ids[key] = RecordId("EXPORT_ROWS", key);
        m_more = RecordId("EXPORT_MORE", 1);
        auto function = std::make_unique<RecordFunction>(m_session->GetInternalFunctions(),
                                                         "WriteTestRecord", 0);
        ASSERT_EQ(m_session->GetInternalFunctions()->add(function.get()), 0);
        m_function = function.release();
        m_context.setCU(m_session.p);
        m_client->ClearCalls();
    }
    INamedMaps& Maps() { return *m_session->GetNamedMaps(); }
    // Makes the map L anew with the entries.
    void Map(const std::vector<std::pair<std::string, std::string>>& entries) {
        Maps().Create("L");
        for (const auto& [key, value] : entries)
            Maps().SetValue("L", key, value);
    }
    int Call(const char* argument, const char* text = nullptr) {
        return m_session->CallInternalFunction(&m_context, "___WriteQelXml", argument, text);
    }
    // The FLAG and NAME of each ROW of the document, read back with pugixml.
    static std::string Rows(const char* file) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(file);
        EXPECT_TRUE(parsed) << file << ": " << parsed.description();
        std::string rows;
        for (const pugi::xml_node row :
             document.child("QEL_SYSTEMS").child("VANTREL").child("DATA").children("ROW"))
            rows += std::string(row.child_value("FLAG")) + ":" + row.child_value("NAME") + " ";
        return rows;
    }
    std::vector<std::string> StatusTexts() {
        std::vector<std::string> texts;
        for (const auto& call : m_client->CallsOf("SetStatusBar"))
            texts.push_back(call.args.at(0));
        return texts;
    }

    LONG m_ids[4] = {};
    LONG m_more = 0;
    RecordFunction* m_function = nullptr; // owned by the session's table
    VTL_DB_WD m_context;
};

TEST_P(WriteQelXml, EntriesOfTheRecordList) {
    const std::string pump = std::to_string(m_ids[1]);
    struct Case {
        const char* what;
        std::string key;
        std::string value;
        const char* call;   // the record function's call, "" for none
        const char* folder; // the folder the progress names
    };
    const Case kCases[] = {
        {"element type and flag", pump, "EXP.ROW 1", "Pump|1|text", "EXPORT_ROWS"},
        {"a folder without a flag", pump, "EXPORT_ROWS", "Pump|0|text", "EXPORT_ROWS"},
        {"an open folder in any case", pump, "export_rows 7", "Pump|7|text", "export_rows"},
        {"only the first character of the flag", pump, "EXPORT_ROWS 12 x", "Pump|1|text",
         "EXPORT_ROWS"},
        {"a quoted name", pump, "\"EXPORT_ROWS\" 2", "Pump|2|text", "EXPORT_ROWS"},
        {"a blank without a flag", pump, "EXPORT_ROWS ", "Pump|0|text", "EXPORT_ROWS"},
        {"a quoted name without a blank", pump, "\"EXPORT_ROWS\"", "", ""},
        {"an empty value", pump, "", "", ""},
        {"an unknown name", pump, "NO_SUCH_TYPE 1", "", ""},
        {"a key without digits", "x" + pump, "EXPORT_ROWS 1", "", "EXPORT_ROWS"},
        {"a key beyond the record ids", "99999999999", "EXPORT_ROWS 1", "", "EXPORT_ROWS"},
        {"a record id the folder does not hold", "999999", "EXPORT_ROWS 1", "", "EXPORT_ROWS"},
        {"the record id of another folder", pump + "9", "EXPORT_MORE 1", "", "EXPORT_MORE"},
    };
    for (const Case& c : kCases) {
        m_function->calls.clear();
        m_client->ClearCalls();
        Map({{c.key, c.value}});
        EXPECT_EQ(Call("L rows.xml WriteTestRecord", "text"), 0) << c.what;
        const std::vector<std::string> want = std::string(c.call).empty()
                                                  ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.call};
        EXPECT_EQ(m_function->calls, want) << c.what;
        // The status line shows the text without its leading blank when no folder resolved.
        const std::string status =
            std::string(c.folder).empty() ? "1 (1)" : std::string(c.folder) + " 1 (1)";
        EXPECT_EQ(StatusTexts(), std::vector<std::string>{status}) << c.what;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file("rows.xml")) << c.what;
    }
}

TEST_P(WriteQelXml, RecordsInKeyOrderWithTheFurtherText) {
    // Key order is text order: the record ids as texts.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int key = 1; key <= 3; ++key)
        entries.emplace_back(std::to_string(m_ids[key]), "EXP.ROW " + std::to_string(key));
    Map(entries);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(Call("l \"rows file.xml\" WriteTestRecord  more  words ", "t"), 0);
    std::vector<std::string> want;
    std::string rows;
    const char* names[] = {"", "Pump", "Valve", "Gear"};
    for (const auto& [key, value] : entries) {
        const int n = value.back() - '0';
        want.push_back(std::string(names[n]) + "|" + value.back() + " more  words |t");
        rows += std::string(1, value.back()) + " more  words :" + names[n] + " ";
    }
    EXPECT_EQ(m_function->calls, want);
    EXPECT_EQ(Rows("rows file.xml"), rows);
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"EXPORT_ROWS 1 (3)", "EXPORT_ROWS 2 (3)",
                                                       "EXPORT_ROWS 3 (3)"}));
}

TEST_P(WriteQelXml, AFunctionThatFailsEndsTheWalk) {
    Map({{std::to_string(m_ids[1]), "EXP.ROW 1"}, {std::to_string(m_ids[2]), "EXP.ROW 2"}});
    m_function->then = [](VTL_DB_WD*) { return 5; };
    EXPECT_EQ(Call("L rows.xml WriteTestRecord"), 5);
    EXPECT_EQ(m_function->calls.size(), 1u);
    // The row the function wrote before it failed stays; the document is closed.
    const std::string text = ReadFile("rows.xml");
    EXPECT_EQ(text.substr(text.size() - 14), "</QEL_SYSTEMS>");
    EXPECT_EQ(Rows("rows.xml"), "1:Pump ");

    // A function that fails without writing: the head and the closing tags only.
    m_function->then = nullptr;
    EXPECT_EQ(Call("L rows.xml ___Return_1"), 1);
    const std::string empty = ReadFile("rows.xml");
    EXPECT_NE(empty.find("<DATA>\r\n</DATA>\r\n</VANTREL>\r\n</QEL_SYSTEMS>"), std::string::npos)
        << empty;
}

TEST_P(WriteQelXml, TheFunctionMayChangeTheMap) {
    Map({{std::to_string(m_ids[1]), "EXP.ROW 1"}, {std::to_string(m_ids[2]), "EXP.ROW 2"}});
    // The first call empties the map and adds an entry: the walk goes on over its copy.
    m_function->then = [this](VTL_DB_WD*) {
        Maps().Create("L");
        Maps().SetValue("L", std::to_string(m_ids[3]), "EXP.ROW 3");
        return 0;
    };
    EXPECT_EQ(Call("L rows.xml WriteTestRecord"), 0);
    EXPECT_EQ(m_function->calls.size(), 2u);
    EXPECT_EQ(Rows("rows.xml"), "1:Pump 2:Valve ");
}

TEST_P(WriteQelXml, ARecordFunctionMayNotStartAnotherExport) {
    Map({{std::to_string(m_ids[1]), "EXP.ROW 1"}, {std::to_string(m_ids[2]), "EXP.ROW 2"}});
    Maps().Create("INNER");
    Maps().SetValue("INNER", std::to_string(m_ids[3]), "EXP.ROW 3");
    int inner = 0;
    m_function->then = [&](VTL_DB_WD* context) {
        m_function->then = nullptr;
        inner = m_session->CallInternalFunction(context, "___WriteQelXml",
                                                "INNER inner.xml WriteTestRecord", nullptr);
        return 0;
    };
    EXPECT_EQ(Call("L rows.xml WriteTestRecord"), 0);
    EXPECT_EQ(inner, -1);
    EXPECT_FALSE(std::filesystem::exists("inner.xml"));
    const std::vector<std::string> lines = LogMessages(1011);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("INNER inner.xml WriteTestRecord"), std::string::npos) << lines[0];
    // The outer document is whole.
    EXPECT_EQ(Rows("rows.xml"), "1:Pump 2:Valve ");
    // Once it has ended, an export runs again.
    EXPECT_EQ(Call("INNER inner.xml WriteTestRecord"), 0);
    EXPECT_EQ(Rows("inner.xml"), "3:Gear ");
}

TEST_P(WriteQelXml, Answers) {
    Map({{std::to_string(m_ids[1]), "EXP.ROW 1"}});
    Maps().Create("EMPTY");
    struct Case {
        const char* argument;
        int result;
        const char* logged;
    };
    const Case kCases[] = {
        {"", 3, ""},
        {"$(UNSET_VARIABLE)", 3, ""},
        {"L", 3, ""},
        {"L rows.xml", 3, ""},
        {"L \"\" WriteTestRecord", 3, ""},
        {"NO_SUCH_MAP rows.xml WriteTestRecord", 2, ""},
        {"EMPTY rows.xml WriteTestRecord", 2, ""},
        {"L missing/folder/rows.xml WriteTestRecord", 4,
         "CExportXmlDoc cannot create missing/folder/rows.xml: No such file or directory"},
        {"L full/rows.xml WriteTestRecord", 4,
         "CExportXmlDoc cannot write full/rows.xml: No space left on device"},
    };
    // The folder "full" is a full disk, where the old file stays.
    std::filesystem::create_directory("full");
    testsupport::WriteFile("full/rows.xml", "old");
    std::optional<testsupport::FaultWrite> full(std::in_place, "full");
    full->FailFrom(1, ENOSPC);
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        m_function->calls.clear();
        EXPECT_EQ(Call(c.argument), c.result) << c.argument;
        EXPECT_FALSE(std::filesystem::exists("rows.xml")) << c.argument;
        EXPECT_EQ(LogMessages(1011), std::string(c.logged).empty()
                                         ? std::vector<std::string>{}
                                         : std::vector<std::string>{c.logged})
            << c.argument;
    }
    full.reset();
    EXPECT_EQ(ReadFile("full/rows.xml"), "old");
    EXPECT_EQ(testsupport::NamesIn("full"), std::vector<std::string>{"rows.xml"});
    // A file that cannot be created is answered before any record function runs.
    std::remove("errlog.err");
    m_function->calls.clear();
    EXPECT_EQ(Call("L missing/folder/rows.xml WriteTestRecord"), 4);
    EXPECT_TRUE(m_function->calls.empty());
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___WriteQelXml",
                                              "L rows.xml WriteTestRecord", nullptr),
              -1);
    EXPECT_FALSE(std::filesystem::exists("rows.xml"));
}

// A record the database fails to give is no record the folder lacks: the document would be short
// of it, so it is not written; a record id the folder does not hold is passed over.
TEST_P(WriteQelXml, ARecordWhoseReadFailsFailsTheDocument) {
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "EXPORT_ROWS", "2"), SQLITE_OK);
    m_session->GetFolderByName("EXPORT_ROWS")->InvalidateCacheAtRecId(nullptr, -1);
    Map({{std::to_string(m_ids[1]), "EXP.ROW 1"},
         {std::to_string(m_ids[2]), "EXP.ROW 1"},
         {"999999", "EXP.ROW 1"}});
    EXPECT_EQ(Call("L rows.xml WriteTestRecord"), 4);
    Map({{std::to_string(m_ids[1]), "EXP.ROW 1"}, {"999999", "EXP.ROW 1"}});
    EXPECT_EQ(Call("L rows.xml WriteTestRecord"), 0);
}

TEST_P(WriteQelXml, WriteXmlOutsideAnExportFindsNoDocument) {
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(m_session->GetFolder(logintest::B("EXPORT_ROWS"), &folder), S_OK);
    CComPtr<IRecordBuffer> record;
    ASSERT_EQ(folder->GetRecordAtRecId(m_ids[1], &record), S_OK);
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIRecordBuffer(record);
    for (const char* action : {"writeXml __CURRENT__", "writeXmlBase __CURRENT__"})
        EXPECT_EQ(m_session->CallInternalFunction(&context, "___RecordBuffer", action, nullptr), -1)
            << action;
    // After an export the closed document takes no further record.
    Map({{std::to_string(m_ids[1]), "EXP.ROW 1"}});
    EXPECT_EQ(Call("L rows.xml WriteTestRecord"), 0);
    EXPECT_EQ(m_session->CallInternalFunction(&context, "___RecordBuffer",
                                              "writeXmlBase __CURRENT__", nullptr),
              -1);
}

INSTANTIATE_TEST_SUITE_P(Personalities, WriteQelXml, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
