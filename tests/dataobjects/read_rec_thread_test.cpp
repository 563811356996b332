// The reader thread's life against a selection's: a second DoUpdate, the selection's release and
// repeated stops, each with a reader slowed down so that it is still reading.
#include "dataobjects/read_rec_thread.h"
#include "selection_reader_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

class SelectionReaderRaces : public selreadertest::SelectionReaderTest {};

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionReaderRaces, testing::Values(false, true),
                         selreadertest::PersonalityName);

// The threads of the process that are not ending. A joined thread may still be listed for a
// moment after the join returns; it then carries the kernel's exiting flag (PF_EXITING, the
// seventh word after the name in its stat line), which it set before the join could return.
size_t ThreadsOfTheProcess() {
    constexpr unsigned long kExiting = 0x4;
    size_t running = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue; // ended meanwhile
        std::istringstream words(line.substr(line.rfind(')') + 1));
        std::string word;
        for (int i = 0; i < 6; ++i)
            words >> word;
        unsigned long flags = 0;
        if (words >> flags && (flags & kExiting) == 0)
            ++running;
    }
    return running;
}

void ExpectEachIdOnce(CVantrelSelection* selection, size_t want) {
    const std::vector<CVantrelSelection::Entry> entries = selection->GetEntries();
    std::set<LONG> ids;
    for (const auto& entry : entries)
        ids.insert(entry.recId);
    EXPECT_EQ(entries.size(), want);
    EXPECT_EQ(ids.size(), want);
}

// The first reader is stopped before the second read begins: no row comes twice.
TEST_P(SelectionReaderRaces, ASecondDoUpdateStopsTheFirstReader) {
    Fill(100);
    dataobjects::SetSelectionReadSettings(30000, 10, 5);
    CComPtr<CVantrelSelection> selection = Selection();
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    LONG id = 0;
    ASSERT_EQ(selection->GetRecId(99, &id), S_OK);
    ExpectEachIdOnce(selection, 100);
    EXPECT_EQ(Count(selection), 100);
}

TEST_P(SelectionReaderRaces, ReleasingAReadingSelectionReturnsOnceItsThreadHasEnded) {
    Fill(100);
    dataobjects::SetSelectionReadSettings(30000, 10, 20);
    // A thread made and joined first, so that helper threads a runtime starts with the first
    // thread (a sanitizer's) are counted before.
    std::thread([] {}).join();
    const size_t before = ThreadsOfTheProcess();
    CComPtr<CVantrelSelection> selection = Selection();
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    EXPECT_LT(selection->GetEntries().size(), 100u) << "the reader should still be reading";
    selection.Release();
    EXPECT_EQ(ThreadsOfTheProcess(), before);
}

std::vector<LONG> IdsOf(CVantrelSelection* selection) {
    std::vector<LONG> ids;
    for (const auto& entry : selection->GetEntries())
        ids.push_back(entry.recId);
    return ids;
}

// The reader builds its ids from the key fields its query began with, whatever the folder's
// reset does to its own meanwhile.
TEST_P(SelectionReaderRaces, AResetFolderDuringTheReadGivesTheIdsOfAReadAfterIt) {
    Fill(60);
    dataobjects::SetSelectionReadSettings(30000, 10, 20);
    CComPtr<CVantrelSelection> during = Selection("QELKEY");
    ASSERT_EQ(during->DoUpdate(), S_OK);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Folder()->ResetFolder("ITEMS"));
    EXPECT_LT(during->GetEntries().size(), 60u) << "the reader should still be reading";
    LONG id = 0;
    ASSERT_EQ(during->GetRecId(59, &id), S_OK);
    dataobjects::SetSelectionReadSettings(30000, 10, 0);
    CComPtr<CVantrelSelection> after = Selection("QELKEY");
    // A query of its own, which the cached result of the first one does not answer.
    ASSERT_EQ(after->And(dbtest::B("QELKEY >= 0")), S_OK);
    ASSERT_EQ(after->DoUpdate(), S_OK);
    ASSERT_EQ(after->GetRecId(59, &id), S_OK);
    EXPECT_EQ(IdsOf(during), IdsOf(after));
    EXPECT_EQ(IdsOf(during).size(), 60u);
}

// The session ends while its selection reads: the reader reads on from its own connection with
// the key fields it began with, and never reaches the session.
TEST_P(SelectionReaderRaces, TheSessionsEndDuringTheReadLeavesTheReadWhole) {
    Fill(60);
    dataobjects::SetSelectionReadSettings(30000, 10, 0);
    CComPtr<CVantrelSelection> before = Selection("QELKEY");
    ASSERT_EQ(before->DoUpdate(), S_OK);
    dataobjects::SetSelectionReadSettings(30000, 10, 20);
    CComPtr<CVantrelSelection> during = Selection("QELKEY");
    // A query of its own, which the cached result of the first one does not answer.
    ASSERT_EQ(during->And(dbtest::B("QELKEY >= 0")), S_OK);
    CVantrelFolder* folder = Folder();
    ASSERT_EQ(during->DoUpdate(), S_OK);
    m_session.Release();
    EXPECT_EQ(folder->GetUser(), nullptr) << "the session should have ended";
    EXPECT_LT(during->GetEntries().size(), 60u) << "the reader should still be reading";
    LONG id = 0;
    ASSERT_EQ(during->GetRecId(59, &id), S_OK);
    ASSERT_EQ(before->GetRecId(59, &id), S_OK);
    EXPECT_EQ(IdsOf(during), IdsOf(before));
}

// Stop joins the thread once: after it ended by itself, twice, and again at destruction.
TEST(ReadRecThread, StopJoinsOnceHoweverOftenItIsCalled) {
    CComPtr<CVantrelSelection> owner;
    owner.Attach(CVantrelSelection::Create());
    for (int stops = 0; stops <= 2; ++stops) {
        CReadRecThread reader;
        reader.SetOwner(owner);
        ASSERT_TRUE(reader.Start());
        for (int i = 0; i < stops; ++i)
            reader.Stop();
        EXPECT_EQ(reader.IsStopRequested(), stops > 0);
    }
    CReadRecThread neverStarted;
    neverStarted.Stop();
    neverStarted.Stop();
    EXPECT_FALSE(neverStarted.IsRunning());
}

} // namespace
