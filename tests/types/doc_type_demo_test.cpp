// The document type DEMODOC of the demo configuration as a record of the demo folder sees it:
// its forms through the record's own Substitute, and the condition functions doc0exist() and
// docexist(n) before and after its files exist.
#include "session/login_on_database.h"
#include "support/temp_dir.h"
#include "types/doc_type_records.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class DemoDocumentType : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        MakeDatabase(true);
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, FILE_TYPE, FILE_NAME) "
            "VALUES (1, 'Manual', 'DEMODOC', 'manual')");
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, m_made.demo_user, m_made.demo_password), S_OK);
        m_record = doctypetest::StoredDocument(*m_session, 1);
        ASSERT_NE(m_record, nullptr);
    }
    void TearDown() override {
        m_record.Release();
        m_session.Release();
        LoginOnDatabase::TearDown();
    }

    std::string Substituted(const std::string& text) {
        CComBSTR out;
        EXPECT_EQ(m_record->Substitute(logintest::B(text), &out), S_OK) << text;
        return out.ToAnsi();
    }
    void SetSymbol(const char* name, const char* value) {
        ASSERT_TRUE(m_session->GetObjectModel()->WriteTypeSymbol("DEMODOC", name, value, 0))
            << name;
    }

    CComPtr<CVANTRELUser> m_session;
    CComPtr<IRecordBuffer> m_record;
};

TEST_F(DemoDocumentType, TheFormsThroughTheRecord) {
    // A text group of the working directory, where the text dictionary looks first.
    testsupport::WriteFile("dtyt.tex", "; texts of the test\n1 Preview\n");
    SetSymbol("Info1", "#TxDTYT001 of the manual");
    SetSymbol("Backup1Path0", "backup/one");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"#(DTY:Path0)", "documents\\originals"},
        {"#(PATH0)", "documents\\originals\\"},
        {"#(PATH01)", "documents/previews/"},
        {"#(EXT0)|#(EXT1)", "txt|pdf"},
        {"#(DOCNAME0)", "documents\\originals\\manual.txt"},
        {"#(DTYID DEMODOC:Ext1) #(DTYID #(FILE_TYPE):Path1)", "pdf documents\\previews"},
        {"#(XXFO1)", "Preview of the manual"},
        {"#(DTYDocTypes:)", "DEMODOC"},
        {"@(DTYSelection:Ext1 = pdf)", "DEMODOC|pdf\n"},
        {"#(backup1path0) #(backup1name0)", "backup\\one\\ backup\\one\\manual.txt"},
        {"#(Appl Info)|#(Appl NoSuchProperty)", "Demo document|"},
        {"#(LINKNAME)|#(LINKFLD)", "|"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Substituted(c.text), c.want) << c.text;

    // The existing file is the name a new one would get.
    std::filesystem::create_directories("documents/originals");
    testsupport::WriteFile("documents/originals/manual.txt", "manual");
    EXPECT_EQ(Substituted("#(DOCNAME0)"), "documents\\originals\\manual.txt");
    // Names compare without regard to case: the file is named as it is on disk.
    std::filesystem::remove_all("documents/originals");
    std::filesystem::create_directories("documents/Originals");
    testsupport::WriteFile("documents/Originals/MANUAL.Txt", "manual");
    EXPECT_EQ(Substituted("#(DOCNAME0)"), "documents\\Originals\\MANUAL.Txt");

    // With LINKFLD document file 0 is the file the field names.
    SetSymbol("LINKFLD", "TITLE");
    EXPECT_EQ(Substituted("#(LINKFLD)|#(LINKNAME)|#(DOCNAME0)"), "TITLE|Manual|Manual");
}

TEST_F(DemoDocumentType, DocumentFilesExistOnceTheyAreWritten) {
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIRecordBuffer(m_record);
    const auto exists = [&context] {
        return std::to_string(context.checkCondition("doc0exist()")) +
               std::to_string(context.checkCondition("docexist(1)"));
    };
    EXPECT_EQ(exists(), "00");
    std::filesystem::create_directories("documents/originals");
    testsupport::WriteFile("documents/originals/manual.txt", "manual");
    EXPECT_EQ(exists(), "10");
    std::filesystem::create_directories("documents/previews");
    testsupport::WriteFile("documents/previews/manual.pdf", "preview");
    EXPECT_EQ(exists(), "11");

    VTL_DB_WD withoutRecord;
    withoutRecord.setCU(m_session.p);
    EXPECT_EQ(withoutRecord.checkCondition("doc0exist() || docexist(1)"), 0);
}

} // namespace
