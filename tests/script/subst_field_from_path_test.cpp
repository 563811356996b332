// The key and the description of the document a file path belongs to, on both personalities: the
// documents of PATHDOCS (the identity folder of DEMO.DRAWING, document type DEMODOC with its files
// in documents\originals as .txt), found by file name and confirmed by their full file names; the
// path-to-key cache with its hits, a renamed file and keys with a decimal comma; the folders
// searched; names that are no part of the criterion; and the trace of the search.
#include "script/subst_field_from_path.h"
#include "subst_record_fixture.h"
#include "support/log_lines.h"

#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using substtest::RecordSubstitution;

class PathCalls : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Run("CREATE TABLE PATHDOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, "
            "FILE_NAME varchar(80), FILE_TYPE varchar(40), SHORT_DESC varchar(40), "
            "FILE_LINKNAME varchar(80))");
        struct Doc {
            int key;
            const char* fileName;
            const char* fileType;
            const char* description;
            const char* linkName;
        } const kDocs[] = {
            {10, "pump", "DEMODOC", "Pump drawing", nullptr},
            {11, "valve", nullptr, "Valve without a type", nullptr},
            {12, "Valve", "DEMODOC", "Valve drawing", nullptr},
            {13, "O'Neil", "DEMODOC", "A name with a quote", nullptr},
            {14, "linked", "DEMODOC", "A link to another file", "other"},
        };
        for (const Doc& d : kDocs)
            Run("INSERT INTO PATHDOCS VALUES (" + std::to_string(d.key) + ", " +
                Literal(d.fileName) + ", " + Literal(d.fileType) + ", " + Literal(d.description) +
                ", " + Literal(d.linkName) + ")");
        ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "PATHDOCS", 0));
    }
    // A change written as another client writes it, which the session's selections then see (as
    // after a data sync).
    void Change(const std::string& statement) {
        Run(statement);
        m_session->GetSelectionCache()->Invalidate("");
    }
    static std::string Literal(const char* text) {
        if (text == nullptr)
            return "NULL";
        std::string literal = "'";
        for (const char* c = text; *c; ++c)
            literal += *c == '\'' ? std::string("''") : std::string(1, *c);
        return literal + "'";
    }
    // The text substituted on the document of DOCS with the key (0: without a context).
    std::string On(int key, const std::string& text) {
        if (key == 0)
            return Normal(text.c_str()).value_or("(none)");
        VTL_DB_WD context;
        OnRecord(context, "DOCS", "QELKEY = " + std::to_string(key));
        return Normal(text.c_str(), &context).value_or("(none)");
    }
    std::string Cached(const std::string& path) {
        std::string key;
        return m_session->FindCachedKey(path, key) ? key : "(none)";
    }
    // The trace lines of the search written since the last call.
    std::vector<std::string> NewTraceLines() {
        std::vector<std::string> lines = testsupport::LogMessages(4717);
        std::vector<std::string> fresh(lines.begin() + static_cast<long>(m_traceSeen), lines.end());
        m_traceSeen = lines.size();
        return fresh;
    }
    static bool HasStep(const std::vector<std::string>& lines, int step) {
        const std::string mark = "subst_FieldFromPath (" + std::to_string(step) + "):";
        return std::any_of(lines.begin(), lines.end(), [&mark](const std::string& line) {
            return line.find(mark) != std::string::npos;
        });
    }

    size_t m_traceSeen = 0;
};

INSTANTIATE_TEST_SUITE_P(Personalities, PathCalls, testing::Bool(), selectiontest::PersonalityName);

TEST_P(PathCalls, TheDocumentOfAFilePath) {
    m_session->GetEnvironment().put("DOCS=documents\\originals");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"#(QELKEYfromPATH documents\\originals\\pump.txt)", "10.00000"},
        {"#(DESCfromPATH documents\\originals\\pump.txt)", "Pump drawing"},
        {"#( qelkeyfrompath\t$(DOCS)\\PUMP.TXT)|#(DESCfromPATH '$(DOCS)\\pump.txt')",
         "10.00000|Pump drawing"},
        // The first record of that name whose full file name holds the whole path.
        {"#(QELKEYfromPATH documents\\originals\\valve.txt)", "12.00000"},
        // Either separator; no directory or extension to confirm.
        {"#(QELKEYfromPATH documents/originals\\pump.txt)|#(QELKEYfromPATH pump)",
         "10.00000|10.00000"},
        // A quote in the file name is part of the name.
        {"#(QELKEYfromPATH documents\\originals\\O'Neil.txt)", "13.00000"},
        // Found by name, but the full file name lacks the extension or the directory: nothing.
        {"[#(QELKEYfromPATH documents\\originals\\pump.pdf)][#(DESCfromPATH other\\pump.txt)]",
         "[][]"},
        // No document of that name (a linked file is none): an empty text.
        {"[#(QELKEYfromPATH documents\\originals\\gear.txt)][#(DESCfromPATH linked.txt)]", "[][]"},
        // Not the call: no path, a path substituted to nothing, another keyword.
        {"[#(QELKEYfromPATH )][#(QELKEYfromPATH $(NOSUCH))][#(QELKEYfromPATHS x)]", "[][][]"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(On(1, c.text), c.want) << c.text;
    EXPECT_TRUE(testsupport::LogMessages(4717).empty());

    // A path of several KB is only a name that no document has.
    const std::string longPath = "documents\\" + std::string(5000, 'p') + ".txt";
    EXPECT_EQ(On(1, "[#(QELKEYfromPATH " + longPath + ")]"), "[]");
}

TEST_P(PathCalls, FoundKeysAreCachedAndServeWhileTheirRecordHasTheFileName) {
    const std::string path = "documents\\originals\\pump.txt";
    const std::string call = "#(QELKEYfromPATH " + path + ")";
    m_session->GetEnvironment().exec("_QEL_TEST_=303");
    EXPECT_EQ(On(1, call), "10.00000");
    EXPECT_EQ(Cached(path), "10.00000");
    EXPECT_TRUE(HasStep(NewTraceLines(), 4)) << "searched by file name";

    // A hit: no search by file name.
    EXPECT_EQ(On(1, call), "10.00000");
    EXPECT_FALSE(HasStep(NewTraceLines(), 4)) << "answered from the cache";

    // The file was renamed and another document took its name: the search runs again.
    Change("UPDATE PATHDOCS SET FILE_NAME = 'pump2' WHERE QELKEY = 10");
    Change("INSERT INTO PATHDOCS (QELKEY, FILE_NAME, FILE_TYPE) VALUES (15, 'pump', 'DEMODOC')");
    EXPECT_EQ(On(1, call), "15.00000");
    EXPECT_TRUE(HasStep(NewTraceLines(), 4));
    EXPECT_EQ(Cached(path), "15.00000");

    // A cached key is returned as the cache holds it; one that is no number is searched again.
    struct Case {
        const char* cached;
        const char* want;
        const char* cachedAfter;
    };
    const Case kCases[] = {
        {"15,00000", "15,00000", "15,00000"},
        {"15 OR 1=1", "15.00000", "15.00000"},
        {"999", "15.00000", "15.00000"},
    };
    for (const Case& c : kCases) {
        m_session->CacheKey(path, c.cached);
        EXPECT_EQ(On(1, call), c.want) << c.cached;
        EXPECT_EQ(Cached(path), c.cachedAfter) << c.cached;
    }
}

TEST_P(PathCalls, AKeyWithADecimalCommaIsReturnedWithAPointAndCachedAsRead) {
    Run("CREATE TABLE COMMADOCS (QELKEY varchar(20) NOT NULL PRIMARY KEY, FILE_NAME varchar(80), "
        "FILE_TYPE varchar(40))");
    Run("INSERT INTO COMMADOCS VALUES ('20,5', 'gear', 'DEMODOC')");
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "COMMADOCS", 0));
    const std::string path = "documents\\originals\\gear.txt";
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(On(1, "#(QELKEYfromPATH " + path + ")"), "20.5") << round;
        EXPECT_EQ(Cached(path), "20,5") << round;
    }
}

TEST_P(PathCalls, TheFoldersSearched) {
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_NAME) VALUES "
        "(30, 'DEMO.ITEM', 'Bolt', 'DEMODOC', 'bolt')");
    const std::string call = "[#(QELKEYfromPATH bolt.txt)]";
    // The identity folder of the record's type; without one its base folder; without a folder
    // of that name the folder of all documents, also without a context.
    EXPECT_EQ(On(1, call), "[]");
    Change("INSERT INTO PATHDOCS (QELKEY, FILE_NAME, FILE_TYPE) VALUES (16, 'bolt', 'DEMODOC')");
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", " ", 0));
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "BaseFolder", "PATHDOCS", 0));
    EXPECT_EQ(On(1, call), "[16.00000]");
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "BaseFolder", "NO_SUCH_FOLDER", 0));
    EXPECT_EQ(On(1, call), "[30.00000]");
    EXPECT_EQ(On(0, call), "[30.00000]");
    EXPECT_TRUE(testsupport::LogMessages(4717).empty());
}

TEST_P(PathCalls, WithoutTheFolderOfAllDocumentsTheRecordsOwnFolderIsSearched) {
    WithoutFileNamesOfAllDocuments();
    Run("ALTER TABLE DOCS ADD FILE_TYPE varchar(40)");
    Run("UPDATE DOCS SET FILE_TYPE = 'DEMODOC' WHERE QELKEY = 1");
    // XREF_ELEMENT has no file names.
    ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "XREF_ELEMENT", 0));
    const std::string call = "[#(QELKEYfromPATH documents\\originals\\pump.txt)]";
    EXPECT_EQ(On(1, call), "[1.00000]");
    EXPECT_TRUE(testsupport::LogMessages(4717).empty());
    // Without a context there is no folder to search.
    EXPECT_EQ(On(0, call), "[]");
    const std::vector<std::string> logged = testsupport::LogMessages(4717);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("\"QELKEYfromPATH documents\\originals\\pump.txt\" -> Error getting "
                             "FolderSubject (default:VIEW_DOCUMENT)"),
              std::string::npos)
        << logged[0];
}

TEST_P(PathCalls, TheSearchIsTracedAtItsTestLevel) {
    m_session->GetEnvironment().exec("_QEL_TEST_=303");
    EXPECT_EQ(On(1, "#(QELKEYfromPATH documents\\originals\\valve.txt)"), "12.00000");
    const std::vector<std::string> lines = NewTraceLines();
    const std::vector<std::string> parts = {
        "subst_FieldFromPath (1): #( QELKEYfromPATH documents\\originals\\valve.txt )",
        "subst_FieldFromPath (11): use IdentityFolder: PATHDOCS ",
        "subst_FieldFromPath (4): where  UPPER(FILE_NAME) = UPPER('VALVE') AND FILE_LINKNAME IS "
        "NULL ",
        "subst_FieldFromPath (6): at least one entry found for file: VALVE ",
        "subst_FieldFromPath (7): GetRecord succeeded! realFileName: "
        "DOCUMENTS\\ORIGINALS\\VALVE.TXT ",
        "subst_FieldFromPath (9): QELKEY  found: 12.00000",
    };
    for (const std::string& part : parts) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&part](const std::string& line) {
            return line.find(part) != std::string::npos;
        })) << part;
    }
    // A name that would widen the criterion is only a name: nothing is found.
    m_session->GetEnvironment().put("EVIL=x') OR ('1'='1");
    EXPECT_EQ(On(1, "[#(QELKEYfromPATH $(EVIL))]"), "[]");
    const std::vector<std::string> evil = NewTraceLines();
    EXPECT_TRUE(HasStep(evil, 5));
    EXPECT_FALSE(HasStep(evil, 7)) << "no record was read";

    // Below the test level nothing is traced.
    m_session->GetEnvironment().exec("_QEL_TEST_=302");
    On(1, "#(QELKEYfromPATH documents\\originals\\valve.txt)");
    EXPECT_TRUE(NewTraceLines().empty());
}

} // namespace
