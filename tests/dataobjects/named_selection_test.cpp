// The session's named selections: names without regard to case, generated names, filling and
// emptying by records, selections, views and other names, Push and Pop, the substitutions in the
// context of a named selection, the dump, and the answers to bad names and arguments.
#include "dataobjects/named_selection.h"

#include "base/heap_text.h"
#include "interfaces/rec_buf_function_interface.h"
#include "named_objects_fixture.h"
#include "script/vtl_db_wd.h"
#include "support/client_view.h"
#include "support/folder_double.h"
#include "support/log_lines.h"
#include "support/record_double.h"
#include "support/selection_double.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testsupport::LogMessages;

// The heap text's copy, which is freed; "(null)" for null.
std::string Take(char* text) {
    const std::string copy = text != nullptr ? text : "(null)";
    // The copy is made before the block is released, because str_free takes the pointer's address
    // and the text cannot be read afterwards.
    str_free(&text);
    return copy;
}

// A record whose id reads as 0.
class RecordWithoutId : public testsupport::RecordDouble {
public:
    // The call succeeds and only the value is 0, so a refusal of this record must come from a
    // check of the id itself, not of the HRESULT.
    HRESULT get_RecID(LONG* id) override {
        *id = 0;
        return S_OK;
    }
};

// A selection of fixed record ids (0 among them), with no records and no folder; the id
// kUnreadable stands for a position whose read fails.
constexpr LONG kUnreadable = -7;
class IdSelection : public testsupport::SelectionDouble {
public:
    explicit IdSelection(std::vector<LONG> ids) : m_ids(std::move(ids)) {}
    HRESULT get_Count(LONG* count) override {
        *count = static_cast<LONG>(m_ids.size());
        return S_OK;
    }
    // The id is written even when the read fails, so a caller that ignores the HRESULT would take
    // -7 for a record. A position outside the list throws from at() instead of returning an error.
    HRESULT GetRecId(LONG position, LONG* id) override {
        *id = m_ids.at(static_cast<size_t>(position));
        return *id == kUnreadable ? E_FAIL : S_OK;
    }

private:
    std::vector<LONG> m_ids;
};

// Counts the records an enumeration hands it.
class CountingFunction : public IRecBufFunction {
public:
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    // The counts are constants and nothing is deleted here, so the object can live on the test's
    // stack whatever the enumeration does with its references.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // Stop is set to 0 on each call, which lets the enumeration go on to the next record; calls
    // then equals the number of records handed over.
    HRESULT Execute(IRecordBuffer*, LONG* stop) override {
        ++calls;
        *stop = 0;
        return S_OK;
    }
    int calls = 0;
};

class NamedSelections : public namedtest::NamedObjects {
protected:
    NamedSelection& Named() { return *m_session->GetNamedSelections(); }
    // Runs a text through the session's own substitution, with no named selection given from
    // outside: a name has to come from the text. The heap result is copied and freed, and null
    // reads as "(null)".
    std::string Substituted(const char* text) {
        VTL_DB_WD context;
        context.setCU(m_session.p);
        char* result = heap_text_failure_as_none(m_session->SubstituteFunctions(&context, text));
        const std::string out = result != nullptr ? result : "(null)";
        str_free(&result);
        return out;
    }
};

TEST_F(NamedSelections, NamesAreComparedWithoutRegardToCase) {
    ASSERT_EQ(Named().Selection_Create(m_folder, "MyList"), 0);
    EXPECT_TRUE(Named().Exists("MYLIST"));
    // The lookup ignores case, but the entry keeps the spelling it was created with.
    EXPECT_EQ(Named().Find("mylist")->GetName(), "MyList");
    EXPECT_EQ(Named().AddSelection("MYLIST", m_all), S_OK);
    EXPECT_EQ(Named().GetCount("myList"), 3);

    // Creating it again under another case replaces the entry and releases its selection.
    CComPtr<IVantrelSelection> first = Named().Find("MyList")->GetCurrent();
    // The test's own reference keeps the old selection alive after the registry lets go of it, so
    // the count can still be read. Exactly one reference must disappear.
    const ULONG held = References(first);
    ASSERT_EQ(Named().Selection_Create(m_folder, "mylist"), 0);
    EXPECT_EQ(References(first), held - 1);
    // The replaced entry starts empty: the three records added above went with the old selection,
    // and the name now has the spelling of the second creation.
    EXPECT_EQ(Named().GetCount("MyList"), 0);
    EXPECT_EQ(Named().Find("MYLIST")->GetName(), "mylist");
}

TEST_F(NamedSelections, GeneratedNamesSkipNamesInUse) {
    const std::string made = Named().CreateUnique(m_folder);
    ASSERT_EQ(made.rfind("___SeleSet", 0), 0u) << made;
    // The prefix "___SeleSet" has 10 characters, and the rest is a counter in hexadecimal. A name
    // ending in "a" gives 10, so the next candidates would end in "b" and "c".
    const unsigned counter = std::stoul(made.substr(10), nullptr, 16);
    char next[32];
    std::snprintf(next, sizeof next, "___SeleSet%x", counter + 1);
    // Occupies the name the generator would make next, so the following CreateUnique has to step
    // over it and land on counter + 2.
    ASSERT_EQ(Named().Selection_Create(m_folder, next), 0);
    char after[32];
    std::snprintf(after, sizeof after, "___SeleSet%x", counter + 2);
    const char* generated = Named().CreateUnique(m_folder);
    ASSERT_NE(generated, nullptr);
    EXPECT_STREQ(generated, after);
    // Compares two addresses, not two texts: CreateUnique returns a pointer into the entry's name.
    // The caller must not free it, and it is good only as long as the entry keeps that name.
    EXPECT_EQ(generated, Named().Find(after)->GetName().c_str()) << "the entry's own name";

    testsupport::FolderDouble noSelections;
    // When the folder yields no selection there is no name either: null is returned, which is why
    // a result must be checked before it is used as text.
    EXPECT_EQ(Named().CreateUnique(&noSelections), nullptr);
}

TEST_F(NamedSelections, FillingAndEmptying) {
    ASSERT_EQ(Named().Selection_Create(m_folder, "S"), 0);
    ASSERT_EQ(Named().Selection_Create(m_folder, "Other"), 0);
    const CComPtr<IRecordBuffer> pump = Record(1);
    EXPECT_EQ(Named().AddRecord("S", pump), S_OK);
    EXPECT_EQ(Named().AddRecord("S", pump), S_OK);
    EXPECT_EQ(Named().GetCount("S"), 1) << "a record is added once";

    // The order matters for the position check further down: m_ids[2] comes first and m_ids[1]
    // last, with the 0 between them to show that skipping it does not end the reading.
    IdSelection withZero({m_ids[2], 0, m_ids[1]});
    EXPECT_EQ(Named().AddSelection("Other", &withZero), S_OK);
    EXPECT_EQ(Named().GetCount("Other"), 2) << "record id 0 is skipped";
    EXPECT_EQ(Named().AddNamed("S", "OTHER"), S_OK);
    // S held one record and receives the two of Other behind it, so its order is now m_ids[0],
    // m_ids[2], m_ids[1].
    EXPECT_EQ(Named().GetCount("S"), 3);
    CComPtr<IRecordBuffer> second;
    // Positions count from 0, so position 1 is the first record that came from Other, the one
    // titled "Axle".
    EXPECT_EQ(Named().GetRecordAt("S", 1, &second), S_OK);
    EXPECT_EQ(Text(second, u"TITLE"), "Axle");

    // The records a client view shows.
    testsupport::ClientView view("Documents", nullptr, nullptr, m_all);
    ASSERT_EQ(Named().Selection_Create(m_folder, "Shown"), 0);
    EXPECT_EQ(Named().AddShown("Shown", &view), S_OK);
    // The view is asked for its shown selection with itself as the argument.
    EXPECT_EQ(view.shownAskedWith, &view);
    EXPECT_EQ(Named().GetCount("Shown"), 3);
    EXPECT_EQ(References(m_all), 1u) << "the shown selection is released";

    // Shown goes from three records to two here, and to none below, because Other holds just the
    // two that remain.
    EXPECT_EQ(Named().RemoveRecord("Shown", pump), S_OK);
    EXPECT_EQ(Named().GetCount("Shown"), 2);
    EXPECT_EQ(Named().RemoveNamed("Shown", "Other"), S_OK);
    EXPECT_EQ(Named().GetCount("Shown"), 0);
    EXPECT_EQ(Named().AddShown("Shown", &view), S_OK);
    EXPECT_EQ(Named().RemoveShown("Shown", &view), S_OK);
    EXPECT_EQ(Named().GetCount("Shown"), 0);
    // The same set with a 0 in it is accepted for removal too: the 0 is passed over and both real
    // ids are taken out.
    EXPECT_EQ(Named().RemoveSelection("Other", &withZero), S_OK);
    EXPECT_EQ(Named().GetCount("Other"), 0);
    // A selection emptied by its own ids loses them all.
    EXPECT_EQ(Named().RemoveNamed("S", "S"), S_OK);
    // All three ids must be gone although the set being read is the one being emptied. Removing by
    // position while reading would shift the second id to position 0 and skip it, so the ids have
    // to be collected first.
    EXPECT_EQ(Named().GetCount("S"), 0);
    EXPECT_EQ(Named().AddSelection("S", m_all), S_OK);
    EXPECT_EQ(Named().Clear("S"), S_OK);
    EXPECT_EQ(Named().GetCount("S"), 0);
}

// A set whose read fails at one of its records is applied to nothing: neither its first ids are
// added nor removed.
TEST_F(NamedSelections, ASetWhoseReadFailsChangesNothing) {
    ASSERT_EQ(Named().Selection_Create(m_folder, "S"), 0);
    ASSERT_EQ(Named().AddRecord("S", Record(1)), S_OK);
    // The unreadable id stands in the middle on purpose. m_ids[2] before it is readable and not
    // yet in S, so adding while reading would leave 2 records instead of 1.
    IdSelection broken({m_ids[2], kUnreadable, m_ids[1]});
    EXPECT_EQ(Named().AddSelection("S", &broken), -1);
    EXPECT_EQ(Named().GetCount("S"), 1);
    IdSelection all({m_ids[0], m_ids[1], m_ids[2]});
    ASSERT_EQ(Named().AddSelection("S", &all), S_OK);
    // S now holds all three ids, so removing while reading would take out m_ids[2] before the
    // failure and leave 2. The result is -1, not the E_FAIL of the read.
    EXPECT_EQ(Named().RemoveSelection("S", &broken), -1);
    EXPECT_EQ(Named().GetCount("S"), 3);
}

TEST_F(NamedSelections, CloneRecordsAndEnumeration) {
    ASSERT_EQ(Named().Selection_Create(m_folder, "S"), 0);
    EXPECT_EQ(Named().AddSelection("S", m_all), S_OK);
    CComPtr<IVantrelSelection> clone;
    // The clone is handed out through the pointer and is counted through its own interface, not
    // through the registry's name.
    EXPECT_EQ(Named().Clone("S", &clone), S_OK);
    ASSERT_NE(clone, nullptr);
    LONG count = 0;
    EXPECT_EQ(clone->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    CountingFunction counting;
    EXPECT_EQ(Named().EnumSelection("S", &counting), S_OK);
    EXPECT_EQ(counting.calls, 3);
}

TEST_F(NamedSelections, PushSetsASelectionAsideAndPopRestoresIt) {
    ASSERT_EQ(Named().Selection_Create(m_folder, "S"), 0);
    // Holds the selection made by the creation, so that it can be recognised by address after it
    // has been set aside and restored.
    CComPtr<IVantrelSelection> own = Named().Find("S")->GetCurrent();
    CComPtr<IVantrelSelection> second;
    CComPtr<IVantrelSelection> third;
    ASSERT_EQ(m_folder->CreateSelection(&second), S_OK);
    ASSERT_EQ(m_folder->CreateSelection(&third), S_OK);
    EXPECT_EQ(Named().Push("S", second), 0);
    // One reference is the test's, the other the registry's: Push takes its own and leaves the
    // caller's alone.
    EXPECT_EQ(References(second), 2u);
    EXPECT_EQ(Named().Find("S")->GetCurrent(), second.p);
    EXPECT_EQ(Named().Find("S")->GetSaved(), own.p);
    // A second Push undoes the first: its selection is released, the first saved one stays.
    EXPECT_EQ(Named().Push("S", third), 0);
    // Back to the test's reference alone. The entry has one place for a saved selection, not a
    // stack, so Pop after two Pushes leads straight back to the original.
    EXPECT_EQ(References(second), 1u);
    EXPECT_EQ(Named().Find("S")->GetSaved(), own.p);
    EXPECT_EQ(Named().Pop("S"), 0);
    EXPECT_EQ(Named().Find("S")->GetCurrent(), own.p);
    // Pop gives up the pushed selection and empties the saved place, which makes a further Pop
    // harmless: it returns 0 and leaves the current selection as it is.
    EXPECT_EQ(References(third), 1u);
    EXPECT_EQ(Named().Find("S")->GetSaved(), nullptr);
    EXPECT_EQ(Named().Pop("S"), 0) << "nothing set aside: nothing happens";
    EXPECT_EQ(Named().Find("S")->GetCurrent(), own.p);
}

TEST_F(NamedSelections, SubstitutionInTheContextOfANamedSelection) {
    ASSERT_EQ(Named().Selection_Create(m_folder, "Docs"), 0);
    EXPECT_EQ(Take(Named().Selection_Info("Docs", "Folder #(DBView)")), "Folder DEMO_DOCUMENT")
        << "an empty selection substitutes through its folder";
    // An empty text gives null rather than an empty heap text, so callers have to expect null here
    // even though the name exists.
    EXPECT_EQ(Take(Named().Selection_Info("Docs", "")), "(null)");
    // Record 2 is added before record 1. The selection keeps the order of adding, so the
    // substitution below uses record 2, "Valve", as the first record.
    EXPECT_EQ(Named().AddRecord("Docs", Record(2)), S_OK);
    EXPECT_EQ(Named().AddRecord("Docs", Record(1)), S_OK);
    EXPECT_EQ(Take(Named().Selection_Info("DOCS", "First: #(TITLE)")), "First: Valve");
    EXPECT_EQ(Take(Named().Selection_Info("Unknown", "#(TITLE)")), "(null)");

    // The keywords of the substitution functions read the registry.
    EXPECT_EQ(Substituted("#(selection:Docs) #(selection:none)"), "2 0");
    // The word after selectioninfo is the name and the rest is the text to substitute. The inner
    // #(TITLE) is resolved against the first record of Docs, since the context itself was given no
    // record.
    EXPECT_EQ(Substituted("#(selectioninfo Docs Title #(TITLE))"), "Title Valve");

    // A selection whose first record or folder cannot be had substitutes nothing.
    IdSelection broken({m_ids[0]});
    // With no ids there is no first record to ask for, so this one takes the path through the
    // folder, while the one above fails at its record.
    IdSelection emptyBroken({});
    ASSERT_EQ(Named().Selection_Create(m_folder, "Broken"), 0);
    ASSERT_EQ(Named().Push("Broken", &broken), 0);
    EXPECT_EQ(Take(Named().Selection_Info("Broken", "#(TITLE)")), "(null)");
    ASSERT_EQ(Named().Push("Broken", &emptyBroken), 0);
    EXPECT_EQ(Take(Named().Selection_Info("Broken", "#(TITLE)")), "(null)");
    // One message for each failing path, in the order of the calls. The unknown name further up
    // also gave null but left no message in this list.
    EXPECT_EQ(LogMessages(3651),
              (std::vector<std::string>{"NamedSelection::Selection_Info: get_RecordAt() failed",
                                        "NamedSelection::Selection_Info: get_Folder() failed"}));
    // The two doubles live on this test's stack, while the session belongs to the fixture and
    // outlives them. The entry must go first, or the registry would keep a pointer to a destroyed
    // object.
    EXPECT_EQ(Named().Delete("Broken"), 0);
}

TEST_F(NamedSelections, DumpListsEveryNamedSelection) {
    ASSERT_EQ(Named().Selection_Create(m_folder, "Docs"), 0);
    // Created second but listed first below: the dump is sorted by name without regard to case. In
    // plain byte order "a" would come after "D" and "Z".
    ASSERT_EQ(Named().Selection_Create(m_session->GetFolderByName("ELEMENT"), "a_Elements"), 0);
    ASSERT_EQ(Named().Selection_Create(m_folder, "Zeta"), 0);
    EXPECT_EQ(Named().AddSelection("Docs", m_all), S_OK);
    std::FILE* file = std::fopen("dump.txt", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Named().Dump(file), 0);
    // Dump leaves the file open for its caller. Closing it writes out the buffered text, so this
    // must come before the file is read back.
    std::fclose(file);
    EXPECT_EQ(testsupport::ReadFile("dump.txt"),
              "SelectionID                Size Table\n"
              "------------------------ ------ -----------------------------\n"
              "a_Elements                    0 ELEMENT\n"
              "Docs                          3 DEMO_DOCUMENT\n"
              "Zeta                          0 DEMO_DOCUMENT\n");
    EXPECT_EQ(Named().Dump(nullptr), -1);
    int visited = 0;
    // The callback returns 1, 2 and 3. The result 3 shows that values other than 0 do not stop the
    // walk before the last entry.
    EXPECT_EQ(Named().ForEach([&](const char*, const char*, long) { return ++visited; }), 3);
    EXPECT_EQ(Named().ForEach(nullptr), -1);
}

TEST_F(NamedSelections, BadNamesAndArguments) {
    testsupport::FolderDouble noSelections;
    RecordWithoutId withoutId;
    CountingFunction counting;
    ASSERT_EQ(Named().Selection_Create(m_folder, "S"), 0);
    // The calls run in the order of the rows while the table is being built, before the first
    // comparison, so a row sees what earlier rows left behind. The codes differ by case: deleting
    // an unknown name is 0 but a blank one 2, and pushing null is 1 but an unknown name -1.
    struct Case {
        const char* what;
        int got;
        int want;
    } const kCases[] = {
        {"create without a name", Named().Selection_Create(m_folder, nullptr), -1},
        {"create with a blank name", Named().Selection_Create(m_folder, "  "), -1},
        {"create without a folder", Named().Selection_Create(nullptr, "X"), -1},
        {"create on a folder without selections", Named().Selection_Create(&noSelections, "X"), -1},
        {"count of an unknown name", static_cast<int>(Named().GetCount("Unknown")), 0},
        {"clear an unknown name", Named().Clear("Unknown"), -1},
        {"delete an unknown name", Named().Delete("Unknown"), 0},
        {"delete a blank name", Named().Delete(" "), 2},
        {"delete no name", Named().Delete(nullptr), 2},
        {"add to an unknown name", Named().AddSelection("Unknown", m_all), -1},
        {"add no record", Named().AddRecord("S", nullptr), -1},
        {"add a record without id", Named().AddRecord("S", &withoutId), -1},
        {"remove a record without id", Named().RemoveRecord("S", &withoutId), -1},
        {"add no selection", Named().AddSelection("S", nullptr), -1},
        {"add no view", Named().AddShown("S", nullptr), -1},
        {"add an unknown name", Named().AddNamed("S", "Unknown"), -1},
        {"remove an unknown name", Named().RemoveNamed("S", nullptr), -1},
        {"push no selection", Named().Push("S", nullptr), 1},
        {"push to an unknown name", Named().Push("Unknown", m_all), -1},
        {"pop an unknown name", Named().Pop("Unknown"), -1},
        {"enumerate without callback", Named().EnumSelection("S", nullptr), -1},
        {"enumerate an unknown name", Named().EnumSelection("Unknown", &counting), -1},
        {"record of no out pointer", Named().GetRecordAt("S", 0, nullptr), -1},
        {"clone into no out pointer", Named().Clone("S", nullptr), -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // Two rows tried to create "X" and failed, and neither may leave an entry behind.
    EXPECT_FALSE(Named().Exists("X"));
    EXPECT_FALSE(Named().Exists(nullptr));
    // None of the refused additions may have left anything in S.
    EXPECT_EQ(Named().GetCount("S"), 0);
    // The pointer is filled beforehand, so null after the failed call shows that the old record is
    // not left in it as if it were the result. The clone below is checked in the same way.
    CComPtr<IRecordBuffer> record = Record(1);
    EXPECT_EQ(Named().GetRecordAt("Unknown", 0, &record), -1);
    EXPECT_EQ(record, nullptr);
    CComPtr<IVantrelSelection> clone = m_all;
    EXPECT_EQ(Named().Clone("Unknown", &clone), -1);
    EXPECT_EQ(clone, nullptr);

    // A creation that fails still removes the entry of its name.
    ASSERT_EQ(Named().Selection_Create(m_folder, "Kept"), 0);
    // The folder fails only after the old entry is gone, so a caller cannot count on the former
    // selection surviving a failed creation.
    EXPECT_EQ(Named().Selection_Create(&noSelections, "Kept"), -1);
    EXPECT_FALSE(Named().Exists("Kept"));
}

TEST_F(NamedSelections, CreationsAreTracedUnderTheTestMask) {
    // 44 here and 40 below differ by 4 alone, so the tracing depends on that part of the value and
    // not on the variable being set.
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    Named().Selection_Create(m_folder, "Traced");
    // A failed creation is traced as well, with its result -1, and a null name is printed as
    // nothing.
    Named().Selection_Create(m_folder, nullptr);
    EXPECT_EQ(LogMessages(3651),
              (std::vector<std::string>{"Selection_Create(): SelectionId=Traced -> ret=0 ",
                                        "Selection_Create(): SelectionId= -> ret=-1 "}));
    m_session->GetEnvironment().exec("_QEL_TEST_=40");
    Named().Selection_Create(m_folder, "Quiet");
    // The list still holds the two earlier messages, so a size of 2 means that the third creation
    // added none.
    EXPECT_EQ(LogMessages(3651).size(), 2u);
}

} // namespace
