// "___Selection" with its actions and sources on a logged-in session: what each argument line
// does to a named selection, which words are substituted, and the lines of the refused ones.
#include "loops_on_database.h"

#include "platform/com/com_variant.h"
#include "support/client_view.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using looptest::Visit;

// Fixture that gives each test three named selections and a calling context with a record, a
// selection and a view of its own, so that the sources a line can name lead to different records.
// Selection() runs one argument line in that context, and Keys() reads a named selection back in
// its own order, which lets a test compare the outcome as one string.
class SelectionFunc : public looptest::LoopsOnDatabase {
protected:
    void SetUp() override {
        LoopsOnDatabase::SetUp();
        // The entries have to exist before the view and the context are set up, because Find()
        // answers nullptr for an unknown name and its result is dereferenced at once.
        NameSelection("T", "DEMO_DOCUMENT", {3, 5});
        NameSelection("MARKED", "DEMO_DOCUMENT", {5, 7});
        NameSelection("SHOWN", "DEMO_DOCUMENT", {1, 3});
        m_view = std::make_unique<testsupport::ClientView>("VIEW", nullptr, nullptr,
                                                           Named().Find("SHOWN")->GetCurrent());
        // The calling view: record 7, the selected records 5 and 7, the shown ones 1 and 3.
        m_context = Context("DEMO_DOCUMENT", 7);
        m_context->setISelection(Named().Find("MARKED")->GetCurrent());
        m_context->setIView(m_view.get());
    }
    void TearDown() override {
        // The context goes before the base class tears down; m_view stays until the fixture is
        // destroyed, so the raw pointer given to the context stays valid as long as the context
        // lives.
        m_context.reset();
        LoopsOnDatabase::TearDown();
    }
    // The keys of the named selection's records, joined by ","; "-" when there is no entry.
    std::string Keys(const char* name) {
        // Kept apart from an empty selection, which gives "": "Destroy S" leaves "-", "Remove S
        // all" leaves "".
        if (Named().Find(name) == nullptr)
            return "-";
        std::string keys;
        for (long position = 0; position < Named().GetCount(name); ++position) {
            CComPtr<IRecordBuffer> record;
            Named().GetRecordAt(name, position, &record);
            // RecordKey() takes a context, so each record is wrapped in a working-data object of
            // its own.
            VTL_DB_WD context;
            context.setIRecordBuffer(record);
            keys += (keys.empty() ? "" : ",") + std::to_string(looptest::RecordKey(&context));
        }
        return keys;
    }
    int Selection(const char* argument, const char* text = nullptr) {
        // Lines logged by an earlier call would otherwise be read as this one's. A log that does
        // not exist yet is no matter, since the result is ignored.
        std::remove("errlog.err");
        return Call(m_context.get(), "___Selection", argument, text);
    }

    // Owned here, since the context is given only a raw pointer, and declared before m_context so
    // that it is destroyed after it.
    std::unique_ptr<testsupport::ClientView> m_view;
    std::unique_ptr<VTL_DB_WD> m_context;
};

// Adding appends only what is missing: "Add S mark" brings 5 and 7, 7 is there already, so 1,7
// becomes 1,7,5. Removing passes over what is absent: "Remove S sele SHOWN" names 1 and 3, only 1
// is there, and 7 remains. An unknown name is refused by "Add" but not by "Destroy", which answers
// 0.
TEST_P(SelectionFunc, EachLineChangesTheNamedSelectionAsItSays) {
    m_session->GetEnvironment().put("ACTION=Add");
    m_session->GetEnvironment().put("NAME=S");
    struct Case {
        const char* argument;
        int result;
        const char* keys; // S afterwards ("1,7" before each line)
    } const kCases[] = {
        {"Crea S", 0, ""},
        {"Create S", 0, ""},
        {"crea s", 0, ""},
        {"Add S", 0, "1,7"}, // the current record is there already
        {"Remove S", 0, "1"},
        {"Add S mark", 0, "1,7,5"},
        {"Add S __MARK__", 0, "1,7,5"},
        {"Add S Marker", 0, "1,7,5"},
        {"Add S sele T", 0, "1,7,3,5"},
        {"Add S sele __mark__", 0, "1,7,5"},
        {"Add S filt", 0, "1,7,3"},
        {"Remove S mark", 0, "1"},
        {"Remove S sele SHOWN", 0, "7"},
        {"Remove S filter", 0, "7"},
        {"Remove S all", 0, ""},
        {"Destroy S", 0, "-"},
        {"Destroy Nope", 0, "1,7"},
        {"Add Nope", -1, "1,7"},
        // The action and the names are substituted; a one-character word is not.
        {"$(ACTION) $(NAME) sele T", 0, "1,7,3,5"},
        {"Add S sele $", -1, "1,7"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        // Builds S anew for each row, also after a row has destroyed it, so no row depends on the
        // one before.
        NameSelection("S", "DEMO_DOCUMENT", {1, 7});
        EXPECT_EQ(Selection(c.argument), c.result);
        EXPECT_EQ(Keys("S"), c.keys);
        EXPECT_EQ(Keys("T"), "3,5") << "the other selections stay";
        EXPECT_EQ(Keys("MARKED"), "5,7");
    }
    // Without a source the current record is added.
    NameSelection("S", "DEMO_DOCUMENT", {1});
    // With 7 not yet in S this shows the record being appended, which the "Add S" row of the table
    // cannot.
    EXPECT_EQ(Selection("Add S"), 0);
    EXPECT_EQ(Keys("S"), "1,7");
    // Crea replaces an entry by an empty selection of the context's folder.
    EXPECT_EQ(Selection("Crea Docs"), 0);
    // Puts record 7 into the new entry, so that the second create has something to clear.
    EXPECT_EQ(Selection("Add Docs"), 0);
    EXPECT_EQ(Keys("Docs"), "7");
    EXPECT_EQ(Selection("Create Docs"), 0);
    EXPECT_EQ(Keys("Docs"), "");
    // A source without records changes nothing and answers -1.
    NameSelection("S", "DEMO_DOCUMENT", {1});
    NameSelection("MARKED", "DEMO_DOCUMENT", {});
    // SetUp gave the context the earlier selection of that name, so the emptied one has to be
    // handed over for "mark" to meet no records.
    m_context->setISelection(Named().Find("MARKED")->GetCurrent());
    EXPECT_EQ(Selection("Add S mark"), -1);
    EXPECT_EQ(Selection("Remove S mark"), -1);
    EXPECT_EQ(Keys("S"), "1");
}

// Each row expects exactly one message under its code. The special name is checked before the
// action: "Cre __MARK__" gives 3658, while "Cre S" gets as far as 3657. For EnumStruct, "Post" and
// "PreCheck" do not count as the function's name although they have no "=".
TEST_P(SelectionFunc, RefusedLinesAreLoggedAndChangeNothing) {
    struct Case {
        const char* argument;
        int code;
        const char* message;
    } const kCases[] = {
        {"", 3650, ":___Selection(): No Argument "},
        {"  Add  ", 3650, ":___Selection(): No SelectionId \"Add  \" "},
        {"\"\" S", 3650, ":___Selection(): No Action \"\"\" S\" "},
        // The line cut to, and padded to, ten characters.
        {"Cre S", 3657, ":Selection(): unknown Action \"     Cre S...\""},
        {"Collect S sele T mark", 3657, ":Selection(): unknown Action \"Collect S ...\""},
        {"Crea __MARK__", 3658,
         ":___Selection(): special Name \"__MARK__\" only with Action \"Enum or EnumStruct\""},
        {"Add __mark__", 3658,
         ":___Selection(): special Name \"__mark__\" only with Action \"Enum or EnumStruct\""},
        {"Remove __MARK__", 3658,
         ":___Selection(): special Name \"__MARK__\" only with Action \"Enum or EnumStruct\""},
        {"Destroy __MARK__", 3658,
         ":___Selection(): special Name \"__MARK__\" only with Action \"Enum or EnumStruct\""},
        {"Cre __MARK__", 3658,
         ":___Selection(): special Name \"__MARK__\" only with Action \"Enum or EnumStruct\""},
        {"Add S sele", 3652, ":Selection(): add sele: No 2nd SelectionId \"Add S sele\" "},
        {"Add S sele Nope", 3652,
         ":Selection(): add sele: 2nd SelectionId unknown \"Add S sele Nope\" "},
        {"Add S all", 3653, ":Selection(Add S all): add: unknown subaction \"all\" "},
        {"Add S what", 3653, ":Selection(Add S what): add: unknown subaction \"what\" "},
        {"Remove S sele", 3654, ":Selection(): Remove sele: No SelectionId \"Remove S sele\" "},
        {"Remove S sele Nope", 3654,
         ":Selection(): Remove sele: 2nd SelectionId unknown \"Remove S sele Nope\" "},
        {"Remove S what", 3655, ":Selection(): Remove: unknown subaction \"Remove S what\" "},
        {"Enum S", 3656, ":Selection(): No Public Functionname \"Enum S\" "},
        {"EnumStruct S Pre=a Down=b Post", 3676,
         ":Selection(): No Public Functionname\"EnumStruct S Pre=a Down=b Post\" "},
        {"EnumStruct S PreCheck", 3676,
         ":Selection(): No Public Functionname\"EnumStruct S PreCheck\" "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        NameSelection("S", "DEMO_DOCUMENT", {1, 7});
        EXPECT_EQ(Selection(c.argument), -1);
        EXPECT_EQ(testsupport::LogMessages(c.code), std::vector<std::string>{c.message});
        EXPECT_EQ(Keys("S"), "1,7");
    }
    // Without a working-data context nothing is logged.
    std::remove("errlog.err");
    // Uses Call() directly because Selection() passes the fixture's context; the log therefore has
    // to be removed by hand first.
    EXPECT_EQ(Call(nullptr, "___Selection", "Crea S"), -1);
    // The sum of the two counts is false only when neither code has a line.
    EXPECT_FALSE(testsupport::LogMessages(3650).size() + testsupport::LogMessages(3657).size());
}

// The marked records are 5 and 7, visited in that order. ___Fail answers 3 at record 5, so 7 is
// not visited, and the line answers -1 rather than the 3.
TEST_P(SelectionFunc, TheMarkedRecordsAreWalkedThroughATemporaryEntry) {
    Probe("___Each");
    Probe("___Fail", [](const Visit&) { return 3; });
    struct Case {
        const char* argument;
        int result;
        std::vector<std::string> calls;
    } const kCases[] = {
        {"Enum __MARK__ ___Each", 0, {"___Each DEMO_DOCUMENT:5", "___Each DEMO_DOCUMENT:7"}},
        {"EnumStruct __mark__ ___Each", 0, {"___Each DEMO_DOCUMENT:5", "___Each DEMO_DOCUMENT:7"}},
        // The walk's result, not the restoring of the entry's.
        {"EnumStruct __MARK__ ___Fail", -1, {"___Fail DEMO_DOCUMENT:5"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        // The probes' calls add up over the rows, so each row starts with an empty list.
        ClearCalls();
        EXPECT_EQ(Selection(c.argument), c.result);
        EXPECT_EQ(Calls(), c.calls);
        // No generated entry is left behind.
        std::vector<std::string> names;
        // The entries come in name order, not in the order they were made: T was named first and
        // is listed last. A generated entry left over would show up as a fourth name.
        Named().ForEach([&](const char* name, const char*, long) {
            names.push_back(name);
            return 0;
        });
        EXPECT_EQ(names, (std::vector<std::string>{"MARKED", "SHOWN", "T"}));
    }
}

// Bool() runs each test twice, with false and with true as its parameter.
INSTANTIATE_TEST_SUITE_P(Personalities, SelectionFunc, testing::Bool(),
                         selectiontest::PersonalityName);

} // namespace
