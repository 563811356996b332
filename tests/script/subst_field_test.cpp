// The keyword function of records on both personalities: new keys and file names from the
// folder's key generator (the name template of the types, the default one in the replicator role
// with LOCATION), expressions, the entity type and its symbols, and the status keywords over the
// demo status model, the icon of a locked record included.
#include "platform/com/code_page.h"
#include "subst_record_fixture.h"
#include "support/folder_double.h"
#include "support/log_lines.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using substtest::RecordSubstitution;

struct Case {
    const char* text;
    const char* want;
};

class FieldKeywords : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        OnRecord(m_context, "DOCS", "IDENT = 'A1'");
    }
    void Check(const Case* begin, const Case* end) {
        for (const Case* c = begin; c != end; ++c)
            EXPECT_EQ(Normal(c->text, &m_context), c->want) << c->text;
    }

    VTL_DB_WD m_context;
};

INSTANTIATE_TEST_SUITE_P(Personalities, FieldKeywords, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(FieldKeywords, NewKeysFromTheFoldersKeyGenerator) {
    const Case kCases[] = {
        {"#(KeyGen IDENT='#(IDENT)-000',D0:4:3)", "A1-0001"},
        {"#( keygen : IDENT='A1-000',D0:4:3)", "A1-0002"},
        // No argument, no parentheses, or more than the keyword: not a key call.
        {"a#(KeyGen)b#(KeyGen:)c", "abc"},
        {"#KeyGen", "#KeyGen"},
        {"a#(KeyGenX IDENT='X',D)b", "ab"},
    };
    Check(std::begin(kCases), std::end(kCases));
    // Without a working-data context the call declines and vanishes.
    EXPECT_EQ(Normal("a#(KeyGen IDENT='A1-000',D0:4:3)b"), "ab");
}

TEST_P(FieldKeywords, FileNamesAfterTheTemplateOfTheTypes) {
    // The record's type names no identity or base folder (the demo's base folder of its parent
    // type is taken away) and there is no folder of all documents, so the names come from the
    // record's own folder (FILE_NAME of 12 characters).
    WithoutFileNamesOfAllDocuments();
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.ITEM", "BaseFolder", "", 0));
    const Case kCases[] = {
        {"ab c;6;2", "AB_C__"},
        {"ab d;2;2", "AB_D"},
        {"abcdefghijklmnop;99;1", "abcdefghijkl"},
        {"Hello World", "HELL"},
        {"ef;8;2.", "EF"},
        {"   ;8;2.", "________"},
        {"mIx-_9;6;0", "mIx-_9"},
        {"g#(IDENT);5;1", "ga1__"},
        {"h;abc;2", "H___"},
        {"i;-5;2", "I___"},
        {"j;99999999999999;2", "J___________"},
        {"k;5;7", "K____"},
        {"l(m);6; 1", "l_m___"},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "FileNameGen", c.text, 0));
        EXPECT_EQ(Normal("#(FileNameGen)", &m_context), c.want) << c.text;
    }
    // The key generator makes a name unique.
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "FileNameGen", "ab c;6;2", 0));
    const std::string again = Normal("#(FileNameGen)", &m_context).value_or("");
    EXPECT_NE(again, "AB_C__");
    EXPECT_EQ(again.rfind("AB_C__", 0), 0u) << again;
    // Without parentheses, or without a folder with FILE_NAME, no name.
    EXPECT_EQ(Normal("#FileNameGen", &m_context), "#FileNameGen");
    Run("CREATE TABLE NO_FILES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, TITLE varchar(20))");
    Run("INSERT INTO NO_FILES (QELKEY, TITLE) VALUES (5, 'Manual')");
    VTL_DB_WD plain;
    OnRecord(plain, "NO_FILES", "QELKEY = 5");
    EXPECT_EQ(Normal("a#(FileNameGen)b", &plain), "ab");
}

// A long text reports a width of 2147483647 characters: a name is made at most as long as the
// longest value that fields are padded to.
TEST_P(FieldKeywords, AFileNameOfALongTextField) {
    Run("CREATE TABLE LONGFILES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, FILE_NAME text)");
    Run("INSERT INTO LONGFILES (QELKEY) VALUES (1)");
    VTL_DB_WD context;
    OnRecord(context, "LONGFILES", "QELKEY = 1");
    // The default template: the date and time of day, the name right-trimmed.
    const std::string name = Normal("#(FileNameGen)", &context).value_or("(none)");
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{13,14}"))) << name;
}

TEST_P(FieldKeywords, FileNamesOfTheTypesIdentityFolder) {
    WithoutFileNamesOfAllDocuments();
    Run("CREATE TABLE ALL_FILES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, FILE_NAME "
        "varchar(6))");
    Run("CREATE TABLE NO_FILES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, TITLE varchar(20))");
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "FileNameGen", "abcdefgh;99;2", 0));
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.ITEM", "BaseFolder", "ALL_FILES", 0));
    EXPECT_EQ(Normal("#(FileNameGen)", &m_context), "ABCDEF");
    // The identity folder comes before the base folder; without FILE_NAME in it the name comes
    // from the record's own folder.
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "NO_FILES", 0));
    EXPECT_EQ(Normal("#(FileNameGen)", &m_context), "ABCDEFGH____");
}

TEST_P(FieldKeywords, ExpressionsAndTheirFormats) {
    Run("UPDATE DOCS SET TITLE = 'PRICE * 2' WHERE IDENT = 'A1'");
    Folder("DOCS")->InvalidateCacheAtRecId(nullptr, -1);
    VTL_DB_WD context;
    OnRecord(context, "DOCS", "IDENT = 'A1'");
    const Case kCases[] = {
        {"#(== 1+2)", "3"},
        {"#(==1 < 2)", "TRUE"},
        {"#(== \"ab\":A)", "AB"},
        // The text after the last colon is no format: the colon belongs to the expression.
        {"#(== \"a:b\")", "a:b"},
        // "=" reads the record's fields, a field holding an expression as that expression.
        {"#(= PRICE + 1)", "13.500000"},
        {"#(= TITLE)", "25.000000"},
        // An expression that does not compile: the call vanishes.
        {"a#(== 1 +)b", "ab"},
        {"#==1", "#==1"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text, &context), c.want) << c.text;
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 4728), 1);
}

TEST_P(FieldKeywords, TheEntityTypeAndItsSymbols) {
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "#(IDENT)_ID", 0));
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.ITEM", "BaseFolder", "DOCS", 0));
    m_session->GetEnvironment().put("SYMBOL=IdentityFolder");
    const Case kCases[] = {
        {"#(ETYPE)|#(ETYPE:a)|#( etype : A)", "DEMO.DRAWING|demo.drawing|DEMO.DRAWING"},
        {"#(ETYPE IdentityFolder)|#(ETYPE IdentityFolder:a)", "A1_ID|a1_id"},
        {"#(ETYPE BaseFolder)|#(ETYPE $(SYMBOL))", "DOCS|A1_ID"},
        {"a#(ETYPE NoSuchSymbol)b", "ab"},
        {"#ETYPE", "#ETYPE"},
    };
    Check(std::begin(kCases), std::end(kCases));
    // A context without entity type declines.
    VTL_DB_WD untyped;
    untyped.setIFolder(Folder("DEMO_DOCUMENT"));
    EXPECT_EQ(Normal("a#(ETYPE)b#(ETYPE BaseFolder)c", &untyped), "abc");
}

TEST_P(FieldKeywords, StatusKeywordsAnswerFromTheModel) {
    // The demo model: drawings start in "00001", which leads to "00003"; plain names here.
    Configure("Status/00001", {{"Name", "In work"}});
    Configure("Status/00003", {{"Name", "Released"}});
    Configure("Status/00001/00003", {{"Name", "Release"}});
    const std::string id = Normal("#(StatusNextUID)", &m_context).value_or("");
    ASSERT_FALSE(id.empty());
    const std::string transition = "a#(StatusUID " + id + ")b#(StatusUID: " + id + ": icon)c" +
                                   "#(StatusUID " + id + ":desc)d#(StatusUID 0)e";
    const Case kCases[] = {
        {"#StatusNext |#(StatusNext anything)|#StatusNext|", "\"00003\" |\"00003\"|#StatusNext|"},
        {"a#status b", "aIn work b"},
        {"a#(status)b#(status:id)c#(status:bez)d#(status:desc)e#(status:utex)f#(status:x)g",
         "aIn workb00001cIn workdIn workeIn workfIn workg"},
        {"#(status:icon)|#( status : Icon : A)", "sta00001.ico|STA00001.ICO"},
        {"a#(StatusNextUID backward)b#(StatusNextUID: import:A)c", "abc"},
        {transition.c_str(), "a00003bsta00003.icocReleasede"},
        {"#StatusNextUID", "#StatusNextUID"},
    };
    Check(std::begin(kCases), std::end(kCases));
    EXPECT_EQ(Normal("a#(StatusNextUID)b", &m_context), "a" + id + "b");
}

// A folder whose one field is OWNER, and a record of it whose OWNER is the given user and whose
// element rights hold the lock bit.
class OwnerFolder : public testsupport::FolderDouble {
public:
    OwnerFolder() : FolderDouble("LOCKS", "", true) {}
    HRESULT GetFieldNo(BSTR name, LONG* number) override {
        *number = platform::com::BstrToAnsi(name) == "OWNER" ? 0 : -1;
        return S_OK;
    }
};

class LockedRecord : public testsupport::RecordDouble {
public:
    LockedRecord(IVantrelFolder& folder, const std::string& owner)
        : RecordDouble(folder, owner, "") {}
    HRESULT get_ElementRights(LONG* rights) override {
        *rights = 0x80;
        return S_OK;
    }
};

TEST_P(FieldKeywords, TheIconOfALockedRecordTellsWhoseLockItIs) {
    OwnerFolder folder;
    const struct {
        const char* owner;
        const char* icon;
    } kCases[] = {{"ANNA", "sta00001_locked.ico"}, {"DEMO", "sta00001_mylock.ico"}};
    for (const auto& c : kCases) {
        LockedRecord record(folder, c.owner);
        VTL_DB_WD context;
        context.setCU(m_session.p);
        context.setIRecordBuffer(&record);
        EXPECT_EQ(Normal("#(status:icon)", &context), c.icon) << c.owner;
    }
}

class FileNamesOfTheReplicator : public RecordSubstitution {
protected:
    void SetUp() override {
        m_options = "-repl";
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Run("CREATE TABLE FILES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, FILE_NAME "
            "varchar(30))");
        Run("INSERT INTO FILES (QELKEY) VALUES (1)");
        WithoutFileNamesOfAllDocuments();
        OnRecord(m_context, "FILES", "QELKEY = 1");
    }

    VTL_DB_WD m_context;
};

INSTANTIATE_TEST_SUITE_P(Personalities, FileNamesOfTheReplicator, testing::Bool(),
                         selectiontest::PersonalityName);

TEST_P(FileNamesOfTheReplicator, TheDefaultTemplateBeginsWithTheSite) {
    struct {
        const char* location;
        const char* pattern;
    } const kCases[] = {
        {"", "[0-9]{13,14}"},
        {"  site1 ", "SITE1[0-9]{13,14}"},
        // A long site is cut from the front to the width of FILE_NAME.
        {"abcdefghijklmnopqrstuvwxyz0123456789", "[A-Z0-9]{16,17}[0-9]{13,14}"},
    };
    for (const auto& c : kCases) {
        m_session->GetEnvironment().put((std::string("LOCATION=") + c.location).c_str());
        const std::string name = Normal("#(FileNameGen)", &m_context).value_or("(none)");
        EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << c.location << ": " << name;
        EXPECT_LE(name.size(), 30u);
    }
}

} // namespace
