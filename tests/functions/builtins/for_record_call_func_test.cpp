// "___ForRecordCallFunc": the relation loop's argument made of field, value and command, handed to
// a stand-in "___ForRela" of a table of its own, and the refusals with their log lines.
#include "functions/builtins/for_record_call_func.h"
#include "functions/framework/framework_support.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using frameworktest::LogMessages;
using frameworktest::ProbeFunc;

// A table of the session's with the loop function alone.
void AddLoop(CPublicFuncList& table) {
    table.add(new CForRecordCall_PubFunc(&table, "___ForRecordCallFunc", 0x2000));
}

class ForRecordCallTest : public testing::Test {
protected:
    void SetUp() override {
        m_context.setIFolder(&m_folder);
        m_context.setCU(m_session.p);
        AddLoop(m_table);
    }
    int Call(VTL_DB_WD* context, const char* argument, const char* text = "PopUpMenu") {
        std::remove("errlog.err");
        return m_table.Call(context, "___ForRecordCallFunc", argument, text);
    }

    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    // The loop calls "___ForRela" of its own table: here a stand-in.
    CPublicFuncList m_table{m_session.p};
    ProbeFunc& m_forRela = frameworktest::AddProbe(m_table, "___ForRela", 0x2000, 7);
    testsupport::FolderDouble m_folder{"DOCS", "QEL.DOC"};
    VTL_DB_WD m_context;
};

TEST_F(ForRecordCallTest, TheLoopGetsTheCriterionAndTheCommand) {
    const std::string longValue(120, 'v');
    struct Case {
        std::string argument;
        std::string forRela; // the argument "___ForRela" gets
    };
    const Case kCases[] = {
        {"NAME=Gear;___Return_1", "db= \"NAME = 'Gear'\" ___Return_1"},
        {"  NAME = \"two words\" ;  ___ErrLog(#NAME)",
         "db= \"NAME = 'two words'\" ___ErrLog(#NAME)"},
        {"NAME=Gear ; cmd", "db= \"NAME = 'Gear '\" cmd"},
        // Quotes of the value are doubled: it stays one SQL text.
        {"NAME=O'Neil;cmd", "db= \"NAME = 'O''Neil'\" cmd"},
        {"NAME=x' OR 'a'='a;cmd", "db= \"NAME = 'x'' OR ''a''=''a'\" cmd"},
        // At most 99 characters of the value.
        {"NAME=" + longValue + ";cmd", "db= \"NAME = '" + std::string(99, 'v') + "'\" cmd"},
        {"NAME=\"" + longValue + "\";cmd", "db= \"NAME = '" + std::string(99, 'v') + "'\" cmd"},
        // A ";" ends a quoted value too; an unclosed quote ends at the ";".
        {"NAME=\"a;b\";cmd", "db= \"NAME = 'a'\" b\";cmd"},
        {"NAME=\"open;cmd", "db= \"NAME = 'open'\" cmd"},
        // The field name is the run of letters, digits and "_"; the rest up to "=" is skipped.
        {"DOC_NO2 (x) = 5; cmd a b", "db= \"DOC_NO2 = '5'\" cmd a b"},
        {std::string(135, 'F') + "=1;cmd", "db= \"" + std::string(135, 'F') + " = '1'\" cmd"},
    };
    for (const Case& c : kCases) {
        m_forRela.seen.clear();
        EXPECT_EQ(Call(&m_context, c.argument.c_str()), 7) << c.argument;
        ASSERT_EQ(m_forRela.seen.size(), 1u) << c.argument;
        EXPECT_EQ(m_forRela.seen[0].argument, c.forRela) << c.argument;
        EXPECT_EQ(m_forRela.seen[0].text, "PopUpMenu") << "the caller's text";
        EXPECT_EQ(m_session->GetEnvString("Errorlevel"), "7");
    }
}

TEST_F(ForRecordCallTest, MissingPartsAreRefusedWithTheirLine) {
    struct Case {
        std::string argument;
        int code;
        const char* line;
    };
    const Case kCases[] = {
        {"", 5205, "(DOCS)___ForRecordCallFunc: Argument empty"},
        {" \t ", 5205, "(DOCS)___ForRecordCallFunc: Argument empty"},
        {"NAME=Gear", 5206, "(DOCS)___ForRecordCallFunc: no Command"},
        {"NAME=Gear;   ", 5206, "(DOCS)___ForRecordCallFunc: no Command"},
        {"NAME Gear;cmd", 5206, "(DOCS)___ForRecordCallFunc: no Command"},
        {"=Gear;cmd", 5206, "(DOCS)___ForRecordCallFunc: Field empty"},
        {"'NAME'=Gear;cmd", 5206, "(DOCS)___ForRecordCallFunc: Field empty"},
        {"NAME=;cmd", 5206, "(DOCS)___ForRecordCallFunc: Key empty"},
        {"NAME=\"\";cmd", 5206, "(DOCS)___ForRecordCallFunc: Key empty"},
        // A longer name is refused, never cut to the name of another field.
        {std::string(136, 'F') + "=1;cmd", 5206, "(DOCS)___ForRecordCallFunc: Field too long"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(&m_context, c.argument.c_str()), -1) << c.argument;
        EXPECT_EQ(LogMessages(c.code), std::vector<std::string>{c.line}) << c.argument;
        EXPECT_TRUE(m_forRela.seen.empty()) << c.argument;
    }
}

TEST_F(ForRecordCallTest, NothingHappensWithoutAFolderContext) {
    VTL_DB_WD withoutFolder;
    char untagged[] = "no context";
    for (VTL_DB_WD* context : {static_cast<VTL_DB_WD*>(nullptr), &withoutFolder,
                               reinterpret_cast<VTL_DB_WD*>(untagged)}) {
        EXPECT_EQ(Call(context, "NAME=Gear;cmd"), -1);
        EXPECT_EQ(Call(context, ""), -1);
        EXPECT_TRUE(LogMessages(5205).empty());
    }
    EXPECT_TRUE(m_forRela.seen.empty());
    // Without its own "___ForRela" the table answers as for any unknown name.
    CPublicFuncList bare(m_session.p);
    AddLoop(bare);
    VTL_DB_WD context;
    context.setIFolder(&m_folder);
    EXPECT_EQ(bare.Call(&context, "___ForRecordCallFunc", "NAME=Gear;cmd", nullptr), 99);
}

} // namespace
