// A change of a base-table row carried to a folder: the folders whose view reads the table drop
// their cached records and tell the client once; every other change leaves the folder alone.
#include "dataobjects/vantrel_folder.h"

#include "dataobjects/folder_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using foldertest::FolderOnDatabase;

class FolderDataSyncTest : public FolderOnDatabase {
protected:
    // The record of QELKEY 1 read through the folder's record cache.
    static CComPtr<IRecordBuffer> Cached(CVantrelFolder* folder) {
        CComPtr<CRecordBuffer> wanted = NewRecord(folder);
        Put(wanted, u"QELKEY", CComVariant(1.0));
        CComPtr<IRecordBuffer> found;
        LONG count = 0;
        EXPECT_EQ(folder->GetRecordByKey(wanted, &found, &count), S_OK);
        LONG id = 0;
        EXPECT_EQ(found->get_RecID(&id), S_OK);
        CComPtr<IRecordBuffer> record;
        EXPECT_EQ(folder->GetRecordAtRecId(id, &record), S_OK);
        return record;
    }
};

TEST_F(FolderDataSyncTest, AChangeOfTheViewsTableEmptiesTheCacheAndTellsTheClientOnce) {
    Run("INSERT INTO DOCS (QELKEY, NAME) VALUES (1, 'Pump')");
    struct Case {
        const char* folder;
        const char* baseTable;
        int action;
        bool applied;
    } cases[] = {
        {"DOCS", "DOCS", 1, true},     {"DOCS", "DOCS", 2, true},   {"DOCS", "DOCS", 3, true},
        {"V_DOCS", "DOCS", 3, true},   {"DOCS", "PARTS", 3, false}, {"DOCS", "", 1, false},
        {"DOCS", "DOCS", 0, false},    {"DOCS", "DOCS", 4, false},  {"DOCS", "DOCS", -1, false},
        {"V_DOCS", "PARTS", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << c.baseTable << " " << c.action);
        CVantrelFolder* folder = m_session->GetFolderByName(c.folder);
        ASSERT_NE(folder, nullptr);
        const CComPtr<IRecordBuffer> before = Cached(folder);
        ASSERT_EQ(Cached(folder), before) << "the record is served from the cache";
        m_client->ClearCalls();
        EXPECT_TRUE(folder->DBDataSyncOneCheck(c.baseTable, c.action, "QELKEY=1"));
        EXPECT_EQ(folder->DBDataSyncOne(c.baseTable, c.action, "QELKEY=1"), 0);
        EXPECT_EQ(Cached(folder) != before, c.applied);
        const auto told = m_client->CallsOf("NotifyAction");
        if (c.applied) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].args, (std::vector<std::string>{"10", c.folder, "0"}));
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
}

TEST_F(FolderDataSyncTest, AKeyWithQuotesAndAFolderWithoutSessionChangeNothingElse) {
    Run("INSERT INTO DOCS (QELKEY, NAME) VALUES (1, 'Pump')");
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    ASSERT_TRUE(folder->IsReady());
    const CComPtr<IRecordBuffer> before = Cached(folder);
    EXPECT_EQ(folder->DBDataSyncOne("DOCS", 3, "NAME='O''Neil' AND QELKEY=1"), 0);
    EXPECT_NE(Cached(folder), before);
    // A folder whose session has ended answers 0 and tells nobody.
    folder->ReleaseResources();
    m_client->ClearCalls();
    EXPECT_EQ(folder->DBDataSyncOne("DOCS", 3, "QELKEY=1"), 0);
    EXPECT_TRUE(m_client->CallsOf("NotifyAction").empty());
}

} // namespace
