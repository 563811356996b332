// A selection's entries changed and searched by record id and position: removing, appending,
// the position of a record id, the position nearest to a sort value, and the calls that refuse
// a selection without folder or a null pointer.
#include "dataobjects/selection_test_support.h"
#include "dataobjects/vantrel_selection.h"
#include "interfaces/rec_buf_function_interface.h"
#include "interfaces/record_buffer_interface.h"

#include <functional>
#include <vector>

namespace {

using selectiontest::SelectionOnDatabase;
using Entries = std::vector<CVantrelSelection::Entry>;

// A selection without folder holding the record ids in order, with empty sort values.
CComPtr<CVantrelSelection> WithRecIds(std::initializer_list<LONG> ids) {
    // Joining ids this way relies on them being distinct, because a record id already held is not
    // put a second time.
    CComPtr<CVantrelSelection> selection;
    // Attach takes the pointer over without adding a reference, so the CComPtr releases the one
    // that Create handed out.
    selection.Attach(CVantrelSelection::Create());
    // Position -1 appends, so {7, 9, 4} ends up at positions 0, 1 and 2.
    for (LONG id : ids)
        EXPECT_EQ(selection->PutRecId(-1, id), S_OK) << id;
    return selection;
}

// The record ids in order, joined by ","; each must be found at its own position and the count
// must be their number.
std::string RecIds(CVantrelSelection* selection) {
    // Checks two directions at once: the entries give the ids by position, and GetPosAtRecId must
    // lead from each id back to that same position. After 7 is removed from 7,9,4, for instance, 9
    // must be found at 0 and 4 at 1.
    std::string ids;
    const Entries entries = selection->GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        ids += (i > 0 ? "," : "") + std::to_string(entries[i].recId);
        // Starts at -2 because -1 is the answer for a record id not held; a call that left the
        // output alone is then told apart from one that found nothing.
        LONG position = -2;
        EXPECT_EQ(selection->GetPosAtRecId(entries[i].recId, &position), S_OK);
        EXPECT_EQ(position, static_cast<LONG>(i)) << entries[i].recId;
    }
    // No count can be -1, so an output that was not written fails the comparison, even for an
    // empty selection.
    LONG count = -1;
    EXPECT_EQ(selection->get_Count(&count), S_OK);
    EXPECT_EQ(count, static_cast<LONG>(entries.size()));
    return ids;
}

// Removing by record id succeeds even when the id is not held, is 0 or is negative, and then
// changes nothing. Removing by position is stricter: of three entries only 0 to 2 are accepted,
// and 3 or -1 gives E_INVALIDARG.
TEST(SelectionOperations, RemovingKeepsEveryPositionInStep) {
    struct Case {
        const char* what;
        // Takes the selection as an argument, as each case works on a new one made after the
        // table.
        std::function<HRESULT(CVantrelSelection&)> remove;
        HRESULT hr;
        const char* left;
    } const kCases[] = {
        {"record id 9", [](CVantrelSelection& s) { return s.RemoveRecId(9); }, S_OK, "7,4"},
        {"record id 7", [](CVantrelSelection& s) { return s.RemoveRecId(7); }, S_OK, "9,4"},
        {"record id 4", [](CVantrelSelection& s) { return s.RemoveRecId(4); }, S_OK, "7,9"},
        {"record id not held", [](CVantrelSelection& s) { return s.RemoveRecId(5); }, S_OK,
         "7,9,4"},
        {"record id 0", [](CVantrelSelection& s) { return s.RemoveRecId(0); }, S_OK, "7,9,4"},
        {"negative record id", [](CVantrelSelection& s) { return s.RemoveRecId(-9); }, S_OK,
         "7,9,4"},
        {"position 0", [](CVantrelSelection& s) { return s.Remove(0); }, S_OK, "9,4"},
        {"position 2", [](CVantrelSelection& s) { return s.Remove(2); }, S_OK, "7,9"},
        {"position 3", [](CVantrelSelection& s) { return s.Remove(3); }, E_INVALIDARG, "7,9,4"},
        {"position -1", [](CVantrelSelection& s) { return s.Remove(-1); }, E_INVALIDARG, "7,9,4"},
    };
    for (const Case& c : kCases) {
        // Made anew for each case, so that the expected remainder depends on one removal alone.
        CComPtr<CVantrelSelection> selection = WithRecIds({7, 9, 4});
        EXPECT_EQ(c.remove(*selection), c.hr) << c.what;
        // Also checked after a refused removal, which must leave the ids and their positions as
        // they were.
        EXPECT_EQ(RecIds(selection), c.left) << c.what;
    }
    CComPtr<CVantrelSelection> selection = WithRecIds({7, 9, 4});
    ASSERT_EQ(selection->RemoveRecId(9), S_OK);
    // Starts at 0, a position that exists, so the -1 expected below must have been written by the
    // call. Asking for an id no longer held is itself no error.
    LONG position = 0;
    EXPECT_EQ(selection->GetPosAtRecId(9, &position), S_OK);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(selection->GetPosAtRecId(4, nullptr), E_POINTER);
}

// Position -1 is the one way to add a new id; a new id at position 0 gives E_FAIL. An id already
// held is accepted at whatever position is named here but is not moved: 9 stays at position 1
// though 2 is asked for.
TEST(SelectionOperations, PuttingOnlyAppendsRecordIdsNotHeld) {
    CComPtr<CVantrelSelection> selection = WithRecIds({7, 9, 4});
    struct Step {
        const char* what;
        // Captures the one selection by reference, so each step sees what the steps before it
        // left.
        std::function<HRESULT()> put;
        HRESULT hr;
        const char* held;
    } const kSteps[] = {
        {"new id appended", [&] { return selection->PutRecId(-1, 12); }, S_OK, "7,9,4,12"},
        {"same again", [&] { return selection->PutRecId(-1, 12); }, S_OK, "7,9,4,12"},
        {"new id at a position", [&] { return selection->PutRecId(0, 13); }, E_FAIL, "7,9,4,12"},
        {"held id at a position", [&] { return selection->PutRecId(2, 9); }, S_OK, "7,9,4,12"},
        {"null record", [&] { return selection->PutRecordAt(-1, nullptr); }, S_OK, "7,9,4,12"},
    };
    // The order of the steps matters: "same again" needs the 12 that the first step appended, and
    // the later steps expect it to be still there.
    for (const Step& s : kSteps) {
        EXPECT_EQ(s.put(), s.hr) << s.what;
        EXPECT_EQ(RecIds(selection), s.held) << s.what;
    }
}

// WithRecIds sets no folder, so calls that need one fail with E_FAIL. The pairs show which check
// comes first: the same call with a null output gives E_POINTER, so the pointer is tested before
// the folder.
TEST(SelectionOperations, WithoutFolderOrOutPointerCallsAreRefused) {
    CComPtr<CVantrelSelection> selection = WithRecIds({7, 9, 4});
    // The outputs are shared by all cases and start null; a call that filled one would be caught
    // right after its own case.
    CComPtr<IRecordBuffer> record;
    CComPtr<IVantrelSelection> clone;
    LONG number = 0;
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT hr;
    } const kCases[] = {
        {"record at", [&] { return selection->GetRecordAt(0, &record); }, E_FAIL},
        {"record at, null out", [&] { return selection->GetRecordAt(0, nullptr); }, E_POINTER},
        {"record at id", [&] { return selection->GetRecordAtRecId(7, &record); }, E_FAIL},
        {"record at id, null out", [&] { return selection->GetRecordAtRecId(7, nullptr); },
         E_POINTER},
        {"record by key", [&] { return selection->GetRecordByKey(nullptr, &record, &number); },
         E_FAIL},
        {"record by key, null out",
         [&] { return selection->GetRecordByKey(nullptr, nullptr, &number); }, E_POINTER},
        {"clone", [&] { return selection->Clone(&clone); }, E_FAIL},
        {"clone, null out", [&] { return selection->Clone(nullptr); }, E_POINTER},
        {"enumeration without callback", [&] { return selection->EnumSelection(nullptr); },
         E_INVALIDARG},
        {"near value, null out",
         [&] { return selection->GetPosNearSortValue(CComBSTR(u"a"), nullptr); }, E_POINTER},
        {"hidden, null out", [&] { return selection->HasHiddenElements(nullptr); }, E_POINTER},
        {"snapshot into no list", [&] { return selection->Serialize(0); }, E_INVALIDARG},
        {"snapshot back from no list", [&] { return selection->DeSerialize(0); }, E_INVALIDARG},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.call(), c.hr) << c.what;
        // A refused call must not hand out an object along with its error code.
        EXPECT_EQ(record, nullptr) << c.what;
        EXPECT_EQ(clone, nullptr) << c.what;
    }
    // None of the refused calls may have changed the entries, the snapshot calls included.
    EXPECT_EQ(RecIds(selection), "7,9,4");
}

// These searches need a selection with a folder, which the tests above do without, so the fixture
// sets up a database and logs in first.
class SelectionNearValue : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogIn();
    }
};

// Positions count from 0: Alpha 0, beta 1, Gamma 2 and 3, zeta 4. "BETA" finds 1 without regard to
// case. Of the two Gamma entries, ascending gives the first, 2, and descending the last, 3; an
// empty direction counts as ascending. An empty or null text gives -1 with S_OK.
TEST_P(SelectionNearValue, ExactThenCaseBlindThenClosestAndTheLastOfATieDownwards) {
    struct Case {
        const char16_t* direction;
        const char16_t* value; // null: a null text
        LONG want;
    } const kCases[] = {
        {u"ASC", u"beta", 1},   {u"ASC", u"BETA", 1},  {u"ASC", u"Gamma", 2},
        {u"DESC", u"Gamma", 3}, {u"DESC", u"beta", 1}, {u"", u"Gamma", 2},
        {u"ASC", u"", -1},      {u"ASC", nullptr, -1}, {u"DESC", u"", -1},
    };
    for (const Case& c : kCases) {
        CComPtr<CVantrelSelection> selection;
        selection.Attach(CVantrelSelection::Create());
        selection->SetFolder(Folder());
        ASSERT_EQ(selection->SetSortFields(CComBSTR(u"TITLE"), CComBSTR(c.direction)), S_OK);
        // The entries are given in the same order for both directions, so the direction alone
        // decides between the tied entries.
        selection->SetEntries({{1, "Alpha"}, {2, "beta"}, {3, "Gamma"}, {4, "Gamma"}, {5, "zeta"}});
        // Five entries have no position 9, so a leftover start value cannot pass for a result.
        LONG position = 9;
        // The temporary CComBSTR lives until the whole expression ends, so its m_str stays valid
        // during the call.
        EXPECT_EQ(selection->GetPosNearSortValue(
                      c.value != nullptr ? CComBSTR(c.value).m_str : nullptr, &position),
                  S_OK);
        // A null value is spelled out, so that the message does not build a string from a null
        // pointer.
        EXPECT_EQ(position, c.want) << CComBSTR(c.direction).ToAnsi() << " "
                                    << (c.value ? CComBSTR(c.value).ToAnsi() : "(null)");
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionNearValue, testing::Values(false, true),
                         selectiontest::PersonalityName);

} // namespace
