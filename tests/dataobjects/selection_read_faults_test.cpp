// The selection's reader against a disk that fails: the file reads of the database fail from a
// chosen moment of the read on, on both personalities. The read fails with the database's reason
// instead of ending as if the rows were all read; once the disk reads again, a new read gives the
// whole result.
#include "dataobjects/read_rec_settings.h"
#include "selection_reader_fixture.h"
#include "support/fault_vfs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using testsupport::FaultVfs;

class SelectionReadFaults : public selreadertest::SelectionReaderTest {
protected:
    void TearDown() override {
        m_faults.Arm(FaultVfs::Operation::Read, 0);
        dataobjects::SetSelectionBlockStart(nullptr);
        dataobjects::SetSelectionReadSettings(100000, 2000, 0);
        SelectionReaderTest::TearDown();
    }

    // Made before SetUp opens the session's connections, which so read through it.
    FaultVfs m_faults;
};

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionReadFaults, testing::Values(false, true),
                         selreadertest::PersonalityName);

// The file reads fail from the second fetch of the first block on: DoUpdate fails with the
// database's reason instead of giving the rows of the first fetch as the whole result.
TEST_P(SelectionReadFaults, AFileReadThatFailsDuringTheReadFailsIt) {
    constexpr int kRows = 600;
    Fill(kRows);
    dataobjects::SetSelectionReadSettings(30000, 2000, 0);
    std::atomic<bool> armed{false};
    dataobjects::SetSelectionBlockStart([&](long row) {
        if (row == 0) {
            m_faults.ArmFrom(FaultVfs::Operation::Read, 1);
            armed = true;
        }
    });
    CComPtr<CVantrelSelection> selection = Selection();
    SetErrorInfo(0, nullptr);
    const HRESULT updated = selection->DoUpdate();
    const bool fired = m_faults.Fired();
    m_faults.Arm(FaultVfs::Operation::Read, 0);
    dataobjects::SetSelectionBlockStart(nullptr);
    ASSERT_TRUE(armed);
    ASSERT_TRUE(fired) << "the read found every page in its cache";
    EXPECT_EQ(updated, E_FAIL);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    ASSERT_NE(info, nullptr);
    CComBSTR reason;
    info->GetDescription(&reason);
    EXPECT_NE(reason.ToAnsi(), "");
    LONG count = -1;
    EXPECT_EQ(selection->get_Count(&count), E_FAIL) << count;
    EXPECT_LT(selection->GetEntries().size(), static_cast<size_t>(kRows));

    // The disk reads again: the same query is read anew and whole, not taken from a cache.
    CComPtr<CVantrelSelection> again = Selection();
    ASSERT_EQ(again->DoUpdate(), S_OK);
    EXPECT_EQ(Count(again), kRows);
}

// A folder whose opening the disk fails is no missing folder: once the disk reads again, the
// session opens it when it is next asked for.
TEST_P(SelectionReadFaults, AFolderWhoseOpeningFailsIsOpenedWhenNextAskedFor) {
    Run("CREATE TABLE LATER (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(20))");
    m_faults.ArmFrom(FaultVfs::Operation::Read, 1);
    EXPECT_EQ(Folder("LATER"), nullptr);
    const bool fired = m_faults.Fired();
    m_faults.Arm(FaultVfs::Operation::Read, 0);
    ASSERT_TRUE(fired) << "the opening found every page in its cache";
    EXPECT_NE(Folder("LATER"), nullptr)
        << testsupport::ReadFile("errlog.err") << testsupport::ReadFile("dw_error.err");
    // A folder of no table stays missing, without a second attempt.
    EXPECT_EQ(Folder("NO_SUCH_TABLE"), nullptr);
    const int logged = dbtest::LinesWithCode("errlog.err", 2142);
    EXPECT_EQ(Folder("NO_SUCH_TABLE"), nullptr);
    EXPECT_EQ(dbtest::LinesWithCode("errlog.err", 2142), logged);
}

} // namespace
