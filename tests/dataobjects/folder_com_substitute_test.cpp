// The folder's Substitute on both personalities: the database-specific tokens give the dialect's
// fragments, other texts go through the session's substitution lists.
#include "dataobjects/vantrel_folder.h"

#include "base/heap_text.h"
#include "database/session_on_database.h"
#include "platform/com/code_page.h"
#include "script/subst_func.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Accepts a call that begins with its keyword and replaces it by a marked copy of the rest.
class MarkingFunc : public SubstFunc {
public:
    MarkingFunc(SubstFuncList* list, std::string keyword, std::string mark)
        : SubstFunc(list), m_keyword(std::move(keyword)), m_mark(std::move(mark)) {}
    SubstResult Substitute(void*, const char* text, int* consumed) override {
        *consumed = 0;
        if (std::strncmp(text, m_keyword.c_str(), m_keyword.size()) != 0)
            return SubstResult::declined();
        *consumed = static_cast<int>(std::strlen(text));
        return SubstResult::replaced(m_mark + (text + m_keyword.size()));
    }
    const char* name() const override { return m_mark.c_str(); }

private:
    std::string m_keyword;
    std::string m_mark;
};

class FolderSubstituteTest : public dbtest::SessionOnDatabase,
                             public testing::WithParamInterface<bool> {
protected:
    FolderSubstituteTest() : SessionOnDatabase(GetParam()) {}
    void SetUp() override {
        SessionOnDatabase::SetUp();
        DefaultEntryWithLogin();
        m_folder = m_session->GetFolderByName("DEMO_DOCUMENT");
        ASSERT_NE(m_folder, nullptr);
        Add(m_session->GetSubstFuncListDBSpec(), "DB_SPECIFIC_ONLY ", "dbspec:");
    }
    static void Add(SubstFuncList& list, const char* keyword, const char* mark) {
        std::unique_ptr<SubstFunc> function = std::make_unique<MarkingFunc>(&list, keyword, mark);
        ASSERT_EQ(list.add(function), 0);
    }
    std::string Substitute(const char* input) {
        BSTR out = nullptr;
        CComBSTR in = input ? CComBSTR(std::string_view(input)) : CComBSTR();
        EXPECT_EQ(m_folder->Substitute(in, &out), S_OK);
        EXPECT_NE(out, nullptr);
        const std::string text = platform::com::BstrToAnsi(out);
        SysFreeString(out);
        return text;
    }

    // What the session's normal substitution list gives for the text in a context of the folder.
    std::string Normal(const char* text) {
        VTL_DB_WD context;
        context.setIFolder(m_folder);
        char* result = heap_text_failure_as_none(m_session->SubstituteFunctions(&context, text));
        const std::string out = result ? result : "";
        str_free(&result);
        return out;
    }

    CVantrelFolder* m_folder = nullptr;
};

// The want of a case whose text goes through the normal substitution list.
constexpr const char* kNormal = "(normal list)";

TEST_P(FolderSubstituteTest, TokensGiveTheDialectsFragments) {
    const bool oracle = GetParam();
    struct Case {
        const char* in;
        const char* mssql;
        const char* oracle;
    };
    const Case kCases[] = {
        {"#(DB_GET_NULL_STRING)", "ISNULL(", "NVL("},
        {"#(DB_GET_YESTERDAY_STRING)",
         "= cast(cast(convert(char(8),getdate(),112) as datetime)-'19000102' as datetime)",
         "= TRUNC(SYSDATE-1,'DD')"},
        {"#(DB_GET_TODAY_STRING)", "= cast(convert(char(8),getdate(),112)as datetime)",
         "= TRUNC(SYSDATE,'DD')"},
        {"#(DB_SPECIFIC_DATE 20240131)", "'20240131'", "TO_DATE('20240131','YYYYMMDD')"},
        // Only eight characters count; a quote among them stays inside the literal.
        {"#(DB_SPECIFIC_DATE 2024'01301) OR 1=1", "'2024''013'", "TO_DATE('2024''013','YYYYMMDD')"},
        // A short operand is taken as it is (too short for the Oracle literal).
        {"#(DB_SPECIFIC_DATE 12", "'12'", "12"},
        {"#(DBSPEC_EXCLUSIVE_LOCK)", "(CAST(e.RIGHTS AS int) % 256 ) >= 128",
         "(MOD(e.RIGHTS, 256 ) >= 128) "},
        {"#(DBSPEC_LEN_STRING)", "LEN(", "LENGTH("},
        {"DBSPEC_FILENAME it's_a", "LOWER('%it''s|_a') ESCAPE '|'",
         "LOWER('%it''s|_a') ESCAPE '|'"},
        // Not a token: a trailing blank, another case, a prefix without its blank.
        {"#(DB_GET_TODAY_STRING) ", kNormal, kNormal},
        {"#(db_get_null_string)", kNormal, kNormal},
        {"DBSPEC_FILENAME", kNormal, kNormal},
        // The database-specific list gets the whole text.
        {"#DB_SPECIFIC_ONLY x=1", "dbspec:x=1", "dbspec:x=1"},
        {"plain text", kNormal, kNormal},
        {nullptr, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in ? c.in : "(null)");
        const char* want = oracle ? c.oracle : c.mssql;
        EXPECT_EQ(Substitute(c.in), want == kNormal ? Normal(c.in) : want);
    }
    EXPECT_EQ(m_folder->Substitute(CComBSTR(u"x"), nullptr), E_POINTER);
}

TEST_P(FolderSubstituteTest, WithoutConnectionTheTokensGiveEmptyTextsAndTheDateItsCharacters) {
    m_folder->ReleaseResources();
    struct Case {
        const char* in;
        const char* want;
    };
    const Case kCases[] = {
        {"#(DB_GET_NULL_STRING)", ""},    {"#(DB_GET_TODAY_STRING)", ""},
        {"#(DBSPEC_EXCLUSIVE_LOCK)", ""}, {"#(DBSPEC_LEN_STRING)", ""},
        {"DBSPEC_FILENAME abc", ""},      {"#(DB_SPECIFIC_DATE 20240131)", "20240131"},
        {"#DB_SPECIFIC_ONLY x=1", ""},    {"plain text", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Substitute(c.in), c.want);
    }
}

// A control character that an escape call gives stays in the text, whether the folder or one of
// its records substitutes it; only trailing blanks of a hash call's result go.
TEST_P(FolderSubstituteTest, EscapedControlCharactersStayInTheText) {
    CComPtr<IRecordBuffer> record;
    ASSERT_EQ(m_folder->CreateBuffer(&record), S_OK);
    struct Case {
        const char* in;
        const char* want;
    };
    const Case kCases[] = {
        {"[#(\\t)]", "[\t]"},         {"[#(\\n)]", "[\n]"},
        {"[#(\\a)]", "[\a]"},         {"[#(\\x09)]", "[\t]"},
        {"[#(\\r)#(\\n)]", "[\r\n]"}, {"[#(\\x41)]", "[A]"},
        {"[@(\\t)]", "[\t]"},         {"#(\\t)", "\t"},
        {"[#(\\x20)]", "[]"},         {"[@(\\x20)]", "[ ]"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Substitute(c.in), c.want);
        BSTR out = nullptr;
        ASSERT_EQ(record->Substitute(CComBSTR(std::string_view(c.in)), &out), S_OK);
        EXPECT_EQ(platform::com::BstrToAnsi(out), c.want);
        SysFreeString(out);
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, FolderSubstituteTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
