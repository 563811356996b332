// The session's folders: the record-cache size, resetting a folder after its table changed, the
// script functions "isConnected" and "mkPassWord", and a folder a client holds past its session.
#include "dataobjects/vantrel_folder.h"

#include "base/password_cipher.h"
#include "dataobjects/folder_test_support.h"
#include "script/evaluate_text.h"
#include "script/vtl_db_wd.h"
#include "support/folder_double.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using dbtest::LinesWithCode;
using foldertest::FolderOnDatabase;
using scripttest::Evaluate;
using scripttest::Evaluated;

// Adds lookups that keep a reference of the test's own, which matters where a folder is to outlive
// a reset or its session.
class FolderRegistryTest : public FolderOnDatabase {
protected:
    // The session's folder of that name, with a reference of the test's.
    CComPtr<CVantrelFolder> Held(const char* name) {
        // Assigning the plain pointer to a CComPtr adds the reference. The check is an EXPECT
        // because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
        CComPtr<CVantrelFolder> folder = m_session->GetFolderByName(name);
        EXPECT_NE(folder, nullptr) << name;
        return folder;
    }

    // The record of the folder with that QELKEY, read by key.
    static CComPtr<IRecordBuffer> ByKey(CVantrelFolder* folder, double key) {
        // The key travels in a new record of the same folder with only QELKEY filled in. Exactly
        // one row must match.
        CComPtr<CRecordBuffer> wanted = NewRecord(folder);
        Put(wanted, u"QELKEY", CComVariant(key));
        CComPtr<IRecordBuffer> found;
        LONG count = 0;
        EXPECT_EQ(folder->GetRecordByKey(wanted, &found, &count), S_OK);
        EXPECT_EQ(count, 1);
        return found;
    }

    // Unlike ByKey, this read can be served from the folder's cache, so two calls may return the
    // same object.
    static CComPtr<IRecordBuffer> ById(CVantrelFolder* folder, LONG id) {
        CComPtr<IRecordBuffer> record;
        EXPECT_EQ(folder->GetRecordAtRecId(id, &record), S_OK);
        return record;
    }
};

TEST_F(FolderRegistryTest, TheCacheSizeTakesOnlyValuesFromOneToAThousand) {
    struct Case {
        const char* variable; // VTL_CACHE_SIZE, null when unset
        // The size expected after the folder is created. A refused value leaves the previous size
        // standing, so the order of the cases matters: "0" gives 200 at first but 1000 right after
        // "1000". The last case brings back 200, because the size outlasts the single folder.
        int inForce;
    } cases[] = {
        {nullptr, 200}, {"0", 200},  {"1001", 200}, {"-5", 200}, {"abc", 200},
        {"1000", 1000}, {"0", 1000}, {"1", 1},      {"1001", 1}, {"200", 200},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(unset)");
        if (c.variable != nullptr)
            m_session->GetEnvironment().put((std::string("VTL_CACHE_SIZE=") + c.variable).c_str());
        // Each new folder sets the size; the lookup of a kept one does not.
        const std::string name = "T" + std::to_string(made++);
        Run("CREATE TABLE " + name + " (QELKEY numeric(18,5) NOT NULL PRIMARY KEY)");
        ASSERT_NE(m_session->GetFolderByName(name), nullptr);
        // Zero is outside the accepted range, so this call changes nothing and serves to ask for
        // the size in force.
        EXPECT_EQ(CVantrelFolder::SetCacheSize(0), c.inForce);
    }
    // T0 exists since the first case, so looking it up creates no folder and the 7 is not taken
    // over.
    m_session->GetEnvironment().put("VTL_CACHE_SIZE=7");
    m_session->GetFolderByName("T0");
    EXPECT_EQ(CVantrelFolder::SetCacheSize(0), 200);
}

TEST_F(FolderRegistryTest, AResetRereadsTheFieldsEmptiesTheCacheAndTellsTheClient) {
    Run("INSERT INTO DOCS (QELKEY, NAME) VALUES (1, 'Pump')");
    CComPtr<CVantrelFolder> folder = Held("DOCS");
    ASSERT_EQ(folder->GetFieldCount(), 7);
    LONG id = 0;
    // The id comes from a read by key, which the test needs before it can ask for the same record
    // through the cache.
    ASSERT_EQ(ByKey(folder, 1)->get_RecID(&id), S_OK);
    const CComPtr<IRecordBuffer> before = ById(folder, id);
    ASSERT_EQ(ById(folder, id), before) << "the record is cached";

    // The table changes behind the folder: until it is reset, it goes on reporting seven fields.
    Run("ALTER TABLE DOCS ADD EXTRA varchar(10)");
    // A table that is none of the folder's changes nothing.
    EXPECT_FALSE(folder->ResetFolder("PARTS"));
    EXPECT_EQ(folder->GetFieldCount(), 7);
    EXPECT_TRUE(m_client->CallsOf("NotifyAction").empty());
    EXPECT_EQ(ById(folder, id), before);

    EXPECT_TRUE(folder->ResetFolder("DOCS"));
    EXPECT_EQ(folder->GetFieldCount(), 8);
    LONG number = -1;
    EXPECT_EQ(folder->GetFieldNo(CComBSTR(u"EXTRA"), &number), S_OK);
    // The new column comes last, so with eight fields numbered from 0 it gets 7, and the key stays
    // at field 0.
    EXPECT_EQ(number, 7);
    EXPECT_EQ(folder->GetKeyFieldNo(0), 0);
    const auto told = m_client->CallsOf("NotifyAction");
    // One notice in all: the reset with a foreign table name sent none.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].args, (std::vector<std::string>{"10", "DOCS", "0"}));
    // The cached record was dropped: the id is read again, with the new field.
    const CComPtr<IRecordBuffer> after = ById(folder, id);
    ASSERT_NE(after, nullptr);
    // The old record is still held in before, so a different address proves a new object.
    EXPECT_NE(after, before);
    LONG fields = 0;
    after->get_FieldCount(&fields);
    EXPECT_EQ(fields, 8);
    CComPtr<IRecordBuffer> fresh;
    EXPECT_EQ(folder->CreateBuffer(&fresh), S_OK);
    fresh->get_FieldCount(&fields);
    EXPECT_EQ(fields, 8) << "new records have the new field";
}

TEST_F(FolderRegistryTest, IsConnectedAnswersWhetherTheContextsFolderReachesItsDatabase) {
    CComPtr<CVantrelFolder> docs = Held("DOCS"); // registers the script functions
    // Implements the folder interface without being a folder of the session, so the function must
    // answer "0" instead of taking it for one.
    testsupport::FolderDouble stranger(std::string("STRANGER"), "");
    struct Case {
        const char* what;
        IVantrelFolder* folder;
        const char* value;
    } cases[] = {
        {"a folder of the session", docs, "1"},
        {"no folder", nullptr, "0"},
        {"a folder that is no server folder", &stranger, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTL_DB_WD context;
        context.setIFolder(c.folder);
        const Evaluated result = Evaluate(&context, "isConnected()");
        // Having no connection is an answer, not an error: the code is 0 in each case, and only
        // the value differs.
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.value, c.value);
        context.setIFolder(nullptr);
    }
    // Without a working-data context there is no folder.
    EXPECT_EQ(Evaluate(nullptr, "isConnected()").value, "0");
}

TEST_F(FolderRegistryTest, MkPassWordEnciphersTheTrimmedArgument) {
    // Called for its side effect: fetching a folder registers the script functions, without which
    // mkPassWord would be unknown.
    Held("DOCS");
    struct Case {
        const char* expression;
        int code;
        // The cases compare the deciphered text rather than the cipher text. "  secret " comes
        // back as "secret", while an argument of blanks alone has nothing left after trimming and
        // gives code 1050.
        const char* plain; // what the result deciphers to; null: the result is empty
    } cases[] = {
        {"mkPassWord(\"  secret \")", 0, "secret"},
        {"mkPassWord(\"x\")", 0, "x"},
        {"mkPassWord(\"   \")", 1050, nullptr},
        {"mkPassWord(\"\")", 1050, nullptr},
    };
    VTL_DB_WD context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const Evaluated result = Evaluate(&context, c.expression);
        EXPECT_EQ(result.code, c.code);
        if (c.plain == nullptr) {
            EXPECT_TRUE(result.value == "" || result.value == "(none)") << result.value;
            continue;
        }
        EXPECT_NE(result.value, c.plain) << "never the text itself";
        char plain[256] = {};
        // An ASSERT, because the buffer is worth comparing only when deciphering succeeded.
        ASSERT_EQ(CSWProtect::decipherPwd(result.value.c_str(),
                                          static_cast<int>(result.value.size()), plain,
                                          sizeof plain),
                  0);
        EXPECT_STREQ(plain, c.plain);
    }
}

TEST_F(FolderRegistryTest, AFolderHeldPastItsSessionAnswersWithoutReachingIt) {
    Run("INSERT INTO DOCS (QELKEY, NAME) VALUES (1, 'Pump')");
    CComPtr<IVantrelFolder> held;
    LONG id = 0;
    {
        // The block ends this reference early, so that held alone keeps the folder for the test
        // once the session is gone.
        CComPtr<CVantrelFolder> docs = Held("DOCS");
        ASSERT_EQ(ByKey(docs, 1)->get_RecID(&id), S_OK);
        ASSERT_NE(ById(docs, id), nullptr);
        held = docs.p;
    }
    m_session.Release();
    ASSERT_EQ(m_session.p, nullptr);

    IVantrelUser* user = reinterpret_cast<IVantrelUser*>(1);
    EXPECT_EQ(held->get_User(&user), E_FAIL);
    EXPECT_EQ(user, nullptr);
    CComPtr<IRecordBuffer> record;
    // The record was read by this id before the session went, yet the folder does not hand it out
    // any more.
    EXPECT_EQ(held->GetRecordAtRecId(id, &record), E_FAIL);
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(FAILED(held->CreateBuffer(&record)));
    EXPECT_EQ(record, nullptr);
    CComBSTR name;
    // The name still works because the folder can answer it without its session.
    EXPECT_EQ(held->get_Name(&name), S_OK);
    EXPECT_EQ(name.ToAnsi(), "DOCS");
    VTL_DB_WD context;
    context.setIFolder(held);
    EXPECT_EQ(Evaluate(&context, "isConnected()").value, "0");
    // Detaches the context first, so that it has no part in the reference count checked next.
    context.setIFolder(nullptr);
    // The last reference goes without the session.
    EXPECT_EQ(held.p->Release(), 0u);
    held.p = nullptr;
    EXPECT_EQ(LinesWithCode("errlog.err", 2128), 0);
}

TEST_F(FolderRegistryTest, KeyFieldNamesAreCollectedAsTheyAreOrAsTheirBaseFields) {
    // PARTNO appears in the view as PNO while REV keeps its name, so only the first key field
    // shows whether names were mapped to the base table.
    Run("CREATE VIEW V_PARTS AS SELECT p.PARTNO AS PNO, p.REV, p.TITLE FROM PARTS p");
    CComPtr<CVantrelFolder> view = Held("V_PARTS");
    ASSERT_NE(view, nullptr);
    struct Case {
        bool mapToBase;
        // Names are added to what the set already holds. With mapping, a REV that is already there
        // does not turn the result to false, as it does without.
        std::set<std::u16string> names; // before
        bool result;
        std::set<std::u16string> after;
    } cases[] = {
        {false, {}, true, {u"PNO", u"REV"}},
        {true, {}, true, {u"PARTNO", u"REV"}},
        {false, {u"REV"}, false, {u"PNO", u"REV"}}, // the last key field was there already
        {true, {u"REV"}, true, {u"PARTNO", u"REV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapToBase);
        // Works on a copy because the call changes the set it is given.
        std::set<std::u16string> names = c.names;
        EXPECT_EQ(view->GetKeyFieldNames(c.mapToBase, names), c.result);
        EXPECT_EQ(names, c.after);
    }
}

} // namespace
