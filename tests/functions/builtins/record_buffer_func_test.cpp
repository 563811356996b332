// "___RecordBuffer" on each personality: every action on a named record with its answers and
// log lines, the special names "__CURRENT__" and "__GUIViewParent__", the view handed to an edit,
// the pairs of "writeXml" in the current export document, and "#(recordbuffer NAME text)".
#include "base/heap_text.h"
#include "builtins_on_database.h"
#include "dataobjects/named_record_buffer.h"
#include "exchange/export_xml_doc.h"
#include "platform/com/object_handles.h"
#include "support/client_view.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using builtinstest::BuiltinsOnDatabase;
using testsupport::LogMessages;

// Fixture for the tests below. The helpers read records straight from the session or from the
// buffer, not through "___RecordBuffer", so a fault in the function cannot hide itself in the
// check.
class RecordBufferFunc : public BuiltinsOnDatabase {
protected:
    NamedRecordBuffer& Named() { return *m_session->GetNamedRecordBuffers(); }
    // A field of the named record as text; "(none)" without the entry.
    std::string Field(const char* name, const char16_t* field) {
        // The entry is looked up afresh on each call, because an action may have destroyed or
        // remade it since the last one.
        NamedRecordBufferEntry* entry = Named().Find(name);
        return entry != nullptr ? Value(entry->GetCurrent(), field) : "(none)";
    }
    // A failed read, an empty or null field and a value that has no text form all give "", so an
    // expected "" cannot tell these apart. Numbers come in the field's own format: PRICE=3 reads
    // back as "3.00".
    static std::string Value(IRecordBuffer* record, const char16_t* field) {
        CComVariant value;
        if (FAILED(record->GetValue(CComVariant(field), &value)) || value.vt == VT_EMPTY ||
            value.vt == VT_NULL || FAILED(value.ChangeType(VT_BSTR)))
            return "";
        return CComBSTR(value.bstrVal).ToAnsi();
    }
    // The code and message of each error-log line written since the last call.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        // Lines come out grouped by code in the order of this list, not in the order they were
        // written. A code that is missing here goes unnoticed, so a new expected code has to be
        // added to the list as well.
        for (const int code : {3650, 3651, 3656, 3657, 3661, 3701, 1011})
            for (const std::string& message : LogMessages(code))
                lines.push_back(std::to_string(code) + " " + message);
        // Deleting the log is what makes the next call start from nothing. The result is ignored,
        // since there may be no file when nothing was logged.
        std::remove("errlog.err");
        return lines;
    }
    // The substituted text is heap memory that the caller frees, so it is copied into the string
    // before str_free. "(null)" keeps a missing result apart from an empty one.
    std::string Subst(VTL_DB_WD* context, const char* text) {
        char* result = heap_text_failure_as_none(m_session->SubstituteFunctions(context, text));
        std::string out = result != nullptr ? result : "(null)";
        str_free(&result);
        return out;
    }
};

TEST_P(RecordBufferFunc, AnswersAndLinesOfBadLines) {
    const std::unique_ptr<VTL_DB_WD> onFolder = Context(nullptr);
    // R has to exist before the table runs, so that rows such as "Set R TITLE" or "KeyGen R" fail
    // for their own reason and not for an unknown name.
    ASSERT_EQ(Call(onFolder.get(), "___RecordBuffer", "Crea R"), 0);
    std::remove("errlog.err");
    struct Case {
        const char* argument;
        bool context;
        int result;
        std::vector<std::string> lines;
    };
    // The unknown-action message shows the argument right-aligned in ten characters and cut there:
    // "wri R" has five, so five blanks precede it, while "unknownAction R more words" is cut to
    // "unknownAct". Expected lines must keep this padding exactly. An empty list means the action
    // fails silently.
    const Case kCases[] = {
        {"", true, -1, {"3650 :___RecordBuffer(): No Argument "}},
        {"   ", true, -1, {"3650 :___RecordBuffer(): No Argument "}},
        {"Crea", true, -1, {"3650 :___RecordBuffer(): No RecordBufferName \"Crea\" "}},
        // Words that match in part, or are one character: no action.
        {"wri R", true, -1, {"3657 :___RecordBuffer(): unknown Action \"     wri R...\""}},
        {"X R", true, -1, {"3657 :___RecordBuffer(): unknown Action \"       X R...\""}},
        {"Cre R", true, -1, {"3657 :___RecordBuffer(): unknown Action \"     Cre R...\""}},
        {"unknownAction R more words",
         true,
         -1,
         {"3657 :___RecordBuffer(): unknown Action \"unknownAct...\""}},
        // "writeXmlB" is "writeXml": without a document it answers -1 and logs nothing.
        {"writeXmlB R", true, -1, {}},
        {"Call R", true, -1, {"3656 :___RecordBuffer(): No Public Functionname \"Call R\" "}},
        {"Set R TITLE",
         true,
         -1,
         {"3657 :___RecordBuffer(Set R TITLE): illegal syntax, missing '=' after fieldname "
          "\"TITLE\" "}},
        {"KeyGen R", true, -1, {"3657 ___RecordBuffer(KeyGen R)#: Type not specified"}},
        {"KeyGen R NoSuch",
         true,
         -2,
         {"3701 Error: Attribute NoSuchKeyGen not found at EntityType "}},
        {"Load R", false, -1, {"3657 ___RecordBuffer(Load R): no currrent Context"}},
        {"Merge R", false, -1, {"3657 ___RecordBuffer(Merge R): no currrent Context"}},
        {"Duplicate R", false, -1, {"3657 ___RecordBuffer(Duplicate R): no currrent Context"}},
        {"ExportFiles R",
         true,
         -2,
         {"3657 ___RecordBuffer(ExportFiles R): DestinationPath is empty!"}},
        {"ImportFiles R", true, -2, {"3657 ___RecordBuffer(ImportFiles R): SourcePath is empty!"}},
        {"Init NOPE", true, -1, {}},
        {"Destroy NOPE", true, -2, {}},
        {"Crea S", false, -1, {}},
        {"Set __CURRENT__ TITLE=x",
         true,
         -1,
         {"3651 :___RecordBuffer(... __CURRENT__ ): no current Record! "}},
        // Outside a working-data context the special names are names like any other.
        {"Set __CURRENT__ TITLE=x", false, -1, {}},
    };
    for (const Case& c : kCases) {
        // Rows with context false pass a null context, which is how the "no currrent Context"
        // answers are reached.
        EXPECT_EQ(Call(c.context ? onFolder.get() : nullptr, "___RecordBuffer", c.argument),
                  c.result)
            << c.argument;
        // Reading the lines also empties the log, so each row is compared with its own lines and
        // not with those of earlier rows.
        EXPECT_EQ(Lines(), c.lines) << c.argument;
    }
}

TEST_P(RecordBufferFunc, ActionsOnANamedRecord) {
    ActAs("GW");
    // Records 1 and 2 carry the titles "Pump" and "Valve", so the title found in R tells which
    // context an action copied from.
    const CComPtr<IRecordBuffer> pump = Stored(1);
    const CComPtr<IRecordBuffer> valve = Stored(2);
    const std::unique_ptr<VTL_DB_WD> onPump = Context(pump);
    const std::unique_ptr<VTL_DB_WD> onValve = Context(valve);
    struct Step {
        VTL_DB_WD* context;
        const char* argument;
        int result;
        const char16_t* field; // then the named record R holds
        const char* value;
    };
    // The steps build on each other and must keep their order: each one starts from the R that the
    // previous one left. "Init R" empties the title so that "Merge R" visibly brings in "Valve",
    // "crea/ R" on an existing R empties it again, and "Update R" needs the row that "Insert R"
    // stored. The second "Destroy R" answers -2 because the first one removed the entry.
    const Step kSteps[] = {
        {onPump.get(), "Crea R", 0, u"TITLE", ""},
        {onPump.get(), "Set R TITLE=Bolt PRICE=@(PRICE)", 0, u"TITLE", "Bolt"},
        {onPump.get(), "Set R PRICE=3", 0, u"PRICE", "3.00"},
        // The value is the text after the first "=".
        {onPump.get(), "Set R TITLE==x", 0, u"TITLE", "=x"},
        {onPump.get(), "Set R \"TITLE=two words\" bad ENTITY_TYPE=D.DOC", 0, u"TITLE", "two words"},
        {onPump.get(), "Load R", 0, u"TITLE", "Pump"},
        {onPump.get(), "Init R", 0, u"TITLE", ""},
        {onValve.get(), "Merge R", 0, u"TITLE", "Valve"},
        {onPump.get(), "Duplicate R", 0, u"TITLE", "Pump"},
        {onPump.get(), "crea/ R", 0, u"TITLE", ""},
        {onPump.get(), "Set R TITLE=Inserted ENTITY_TYPE=D.DOC", 0, u"TITLE", "Inserted"},
        {onPump.get(), "Insert R", 0, u"TITLE", "Inserted"},
        {onPump.get(), "Set R TITLE=Updated", 0, u"TITLE", "Updated"},
        {onPump.get(), "Update R", 0, u"TITLE", "Updated"},
        {onPump.get(), "Call R ___ErrLog title #TITLE in #(DBNAME)", 0, u"TITLE", "Updated"},
        {onPump.get(), "Destroy R", 0, nullptr, "(none)"},
        {onPump.get(), "Destroy R", -2, nullptr, "(none)"},
        // A word of one character is used as it stands.
        {onPump.get(), "Crea #", 0, nullptr, "(none)"},
    };
    for (const Step& s : kSteps) {
        EXPECT_EQ(Call(s.context, "___RecordBuffer", s.argument), s.result) << s.argument;
        // A null field marks the steps after which R must not exist at all, which is a stronger
        // check than an empty title.
        if (s.field != nullptr)
            EXPECT_EQ(Field("R", s.field), s.value) << s.argument;
        else
            EXPECT_EQ(Named().Find("R"), nullptr) << s.argument;
    }
    // The last step really made an entry under the one-character name, beside its answer of 0.
    EXPECT_NE(Named().Find("#"), nullptr);
    EXPECT_EQ(Rows("SELECT TITLE FROM DEMO_DOCUMENT WHERE TITLE = 'Updated'"), "Updated");
    // The text that "___ErrLog" writes is found under code 99999. "#TITLE" was filled from R,
    // which held "Updated" at that step, and not from the context's record "Pump".
    const std::vector<std::string> logged = LogMessages(99999);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("title Updated in DEMO_DOCUMENT"), std::string::npos) << logged[0];
    // The log is not deleted during this test, so this count covers all the steps. The faulty word
    // is logged, yet its step answered 0 and still set the title.
    EXPECT_EQ(LogMessages(3657).size(), 1u); // the word "bad"
}

TEST_P(RecordBufferFunc, TheCurrentRecordItself) {
    const CComPtr<IRecordBuffer> gear = Stored(4);
    // The context works on the same buffer that gear points to, so a "Set" shows in gear at once,
    // while the table row changes with the "Update" further down.
    const std::unique_ptr<VTL_DB_WD> context = Context(gear);
    EXPECT_EQ(Call(context.get(), "___RecordBuffer", "Set __CURRENT__ TITLE=Cog PRICE=8"), 0);
    EXPECT_EQ(Value(gear, u"TITLE"), "Cog");
    EXPECT_EQ(Call(context.get(), "___RecordBuffer", "Update __current__"), 0);
    EXPECT_EQ(Rows("SELECT TITLE, PRICE FROM DEMO_DOCUMENT WHERE QELKEY = 4"), "Cog,8");
    // Making, deleting and duplicating the special name do nothing.
    for (const char* argument :
         {"Crea __CURRENT__", "Destroy __CURRENT__", "Duplicate __CURRENT__"})
        EXPECT_EQ(Call(context.get(), "___RecordBuffer", argument), -1) << argument;
    EXPECT_EQ(Value(gear, u"TITLE"), "Cog");
    // "Crea" must not have left an ordinary entry under the special name either.
    EXPECT_EQ(Named().Find("__CURRENT__"), nullptr);
    // A new record of the context, cleared and inserted through the special name, as the text
    // record readers do.
    const CComPtr<IRecordBuffer> fresh = Stored(5);
    // The order matters here: "Init" clears the old values of record 5, "Set" then fills in what
    // the new row needs, and "Insert" stores it.
    const std::unique_ptr<VTL_DB_WD> reader = Context(fresh);
    EXPECT_EQ(Call(reader.get(), "___RecordBuffer", "Init __CURRENT__"), 0);
    EXPECT_EQ(Value(fresh, u"PRICE"), "");
    EXPECT_EQ(Call(reader.get(), "___RecordBuffer", "Set __CURRENT__ TITLE=Read ENTITY_TYPE=D.DOC"),
              0);
    EXPECT_EQ(Call(reader.get(), "___RecordBuffer", "Insert __CURRENT__"), 0);
    EXPECT_EQ(Rows("SELECT TITLE FROM DEMO_DOCUMENT WHERE TITLE = 'Read'"), "Read");
}

// A view of the tests whose parent is another view.
class ChildView : public testsupport::ClientView {
public:
    // The parent is kept as a plain pointer without a reference, so it must outlive this view. The
    // test declares the parents before their children, and locals are destroyed in reverse order.
    explicit ChildView(IViewBase* parent)
        : ClientView("Child", nullptr, nullptr), m_parent(parent) {}
    // Follows the COM rule for out parameters: the caller receives its own reference and has to
    // release it. Without a parent the pointer is set to null and the call answers E_FAIL.
    HRESULT get_Parent(IViewBase** pVal) override {
        *pVal = m_parent;
        if (m_parent != nullptr)
            m_parent->AddRef();
        return m_parent != nullptr ? S_OK : E_FAIL;
    }

private:
    IViewBase* m_parent;
};

TEST_P(RecordBufferFunc, TheFocusedRecordOfTheParentView) {
    const CComPtr<IRecordBuffer> gear = Stored(4);
    testsupport::RecordListSelection focus({gear});
    testsupport::RecordListSelection nothing;
    testsupport::ClientView parent("Parent", &focus, nullptr);
    testsupport::ClientView emptyParent("Empty", &nothing, nullptr);
    ChildView child(&parent);
    ChildView orphan(nullptr);
    ChildView childOfEmpty(&emptyParent);
    // The context's own record is number 1, not gear, so a change in gear proves that the record
    // was reached through the view's parent.
    const std::unique_ptr<VTL_DB_WD> context = Context(Stored(1));

    context->setIView(&child);
    EXPECT_EQ(Call(context.get(), "___RecordBuffer", "Set __GUIViewParent__ TITLE=Sprocket"), 0);
    EXPECT_EQ(Value(gear, u"TITLE"), "Sprocket");
    // The special name is accepted in a shortened form, and "@(TITLE)" takes its value from the
    // parent's record, which the line before set to "Sprocket".
    EXPECT_EQ(
        Call(context.get(), "___RecordBuffer", "Call __GUIViewPa ___ErrLog parent record @(TITLE)"),
        0);
    const std::vector<std::string> logged = LogMessages(99999);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("parent record Sprocket"), std::string::npos) << logged[0];

    // No parent, and a parent with nothing focused, both answer 200. The same answer comes back
    // below when the context has no view at all.
    for (ChildView* view : {&orphan, &childOfEmpty}) {
        context->setIView(view);
        EXPECT_EQ(Call(context.get(), "___RecordBuffer", "Set __GUIViewParent__ TITLE=x"), 200);
    }
    context->setIView(nullptr);
    EXPECT_EQ(Call(context.get(), "___RecordBuffer", "Set __GUIViewParent__ TITLE=x"), 200);
    EXPECT_EQ(Value(gear, u"TITLE"), "Sprocket");
    context->setIView(nullptr);
    // Counts back at zero show that the references taken on the way to the record, such as the one
    // from get_Parent, were all released.
    EXPECT_EQ(focus.References(), 0);
    EXPECT_EQ(parent.References(), 0);
}

TEST_P(RecordBufferFunc, AnEditNamesTheViewByItsHandle) {
    ActAs("GW");
    testsupport::ClientView registered("Registered", nullptr, nullptr);
    testsupport::ClientView unknown("Unknown", nullptr, nullptr);
    // The cast picks the IViewBase part of the object, the same interface type that setIView
    // receives further down, so both sides speak of the same pointer.
    const LONG handle =
        platform::com::RegisterObjectHandle(static_cast<IViewBase*>(&registered), kViewHandleKind);
    const std::unique_ptr<VTL_DB_WD> context = Context(Stored(1));
    char text[16];
    // The record shows the handle as uppercase hex without prefix or padding, so a handle of 26
    // would read "1A".
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(handle));
    struct Case {
        IViewBase* view;
        const char* argument;
        const char* shown; // the record's ..ActiveViewPtr
        const char* modal;
    };
    // The modal column is a COM boolean as text: -1 is true and 0 is false.
    const Case kCases[] = {
        {&registered, "Edit R Form", text, "0"},
        {&registered, "ModalEdit R Form", text, "-1"},
        // A view without a handle is not named: the record never carries an address.
        {&unknown, "Edit R Form", "", "0"},
        {nullptr, "ModalEdit R", "", "-1"},
    };
    for (const Case& c : kCases) {
        context->setIView(c.view);
        // Making R anew in each row clears it, so a handle left by an earlier row cannot satisfy
        // or spoil the check for the unregistered view.
        ASSERT_EQ(Call(context.get(), "___RecordBuffer", "Crea R"), 0);
        m_client->ClearCalls();
        EXPECT_EQ(Call(context.get(), "___RecordBuffer", c.argument), 0) << c.argument;
        EXPECT_EQ(Field("R", u"..ActiveViewPtr"), c.shown) << c.argument;
        const auto calls = m_client->CallsOf("EditRecord");
        ASSERT_EQ(calls.size(), 1u) << c.argument;
        // The form name is optional: a row without one must hand an empty string to the client,
        // not drop the argument, since the modal flag is read from the next position.
        EXPECT_EQ(calls[0].args.at(1),
                  std::string(c.argument).find("Form") != std::string::npos ? "Form" : "")
            << c.argument;
        EXPECT_EQ(calls[0].args.at(2), c.modal) << c.argument;
    }
    // The context lets go of the view, and the handle is revoked, before the local views are
    // destroyed. Otherwise the handle would go on naming an object that no longer exists.
    context->setIView(nullptr);
    platform::com::RevokeObjectHandle(handle);
}

TEST_P(RecordBufferFunc, WriteXmlHandsItsPairsToTheCurrentDocument) {
    const std::unique_ptr<VTL_DB_WD> context = Context(Stored(1));
    ASSERT_EQ(Call(context.get(), "___RecordBuffer", "Crea R"), 0);
    ASSERT_EQ(Call(context.get(), "___RecordBuffer", "Load R"), 0);
    // No document yet.
    EXPECT_EQ(Call(context.get(), "___RecordBuffer", "writeXml R"), -1);
    // Creating the document also makes it the session's current one, which is where "writeXml"
    // finds it. After Close the action answers -1 again, as it did before.
    IExportXmlDoc* document = m_session->NewExportXmlDoc("pairs.xml");
    ASSERT_NE(document, nullptr);
    // Each pair tests one rule: a name without "=" gives an empty element, quotes keep a blank
    // inside a value, the later of two equal names wins, and an invalid element name is dropped
    // while the call still answers 0. TITLE=extra replaces the title that R loaded.
    EXPECT_EQ(Call(context.get(), "___RecordBuffer",
                   "writeXml R KEY \"SPACED=a b\" B=1 B=2 1x=3 TITLE=extra"),
              0);
    EXPECT_EQ(Call(context.get(), "___RecordBuffer", "WRITEXMLBASE __CURRENT__ KEY=base"), 0);
    EXPECT_EQ(Call(context.get(), "___RecordBuffer", "writeXml NOPE"), -1);
    // The document has to be closed before the file is parsed below, so that it is complete on
    // disk.
    EXPECT_TRUE(document->Close());
    EXPECT_EQ(Call(context.get(), "___RecordBuffer", "writeXml R"), -1);

    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file("pairs.xml"));
    const pugi::xml_node data = xml.child("QEL_SYSTEMS").child("VANTREL").child("DATA");
    const pugi::xml_node first = data.child("ROW");
    // child_value gives "" for a missing element as well as for an empty one, so the next check is
    // needed to show that KEY was written.
    EXPECT_STREQ(first.child_value("KEY"), "");
    EXPECT_TRUE(first.child("KEY"));
    EXPECT_STREQ(first.child_value("SPACED"), "a b");
    EXPECT_STREQ(first.child_value("B"), "2");
    EXPECT_STREQ(first.child_value("TITLE"), "extra");
    EXPECT_FALSE(first.child("1x"));
    // The second row comes from the "WRITEXMLBASE" call, so the action word is matched without
    // regard to case. Its title is that of the context's record.
    EXPECT_STREQ(first.next_sibling("ROW").child_value("KEY"), "base");
    EXPECT_STREQ(first.next_sibling("ROW").child_value("TITLE"), "Pump");
    // The pair whose name is no XML name is logged.
    EXPECT_EQ(LogMessages(1011).size(), 1u);
}

TEST_P(RecordBufferFunc, TheSubstitutionOfANamedRecord) {
    const std::unique_ptr<VTL_DB_WD> context = Context(Stored(1));
    ASSERT_EQ(Call(context.get(), "___RecordBuffer", "Crea R"), 0);
    // R's title is deliberately the name of the other record. In the nested case the inner call
    // yields "S", the outer one then reads S, and its PRICE of 7 comes out as "7.00".
    ASSERT_EQ(Call(context.get(), "___RecordBuffer", "Set R TITLE=S PRICE=2"), 0);
    ASSERT_EQ(Call(context.get(), "___RecordBuffer", "Crea S"), 0);
    ASSERT_EQ(Call(context.get(), "___RecordBuffer", "Set S PRICE=7"), 0);
    std::remove("errlog.err");
    struct Case {
        const char* text;
        const char* result;
        size_t logged; // lines 3661
    };
    // An unknown or unset name leaves nothing in place of the call but keeps the text around it:
    // "a#(...)b" becomes "ab", with one logged line.
    const Case kCases[] = {
        {"#(recordbuffer R @(TITLE))", "S", 0},
        {"[#(RecordBuffer: r price #PRICE for @(TITLE))]", "[price 2.00 for S]", 0},
        {"#(recordbuffer __CURRENT__ @(TITLE))", "Pump", 0},
        {"#(recordbuffer R)", "", 0},
        {"a#(recordbuffer NOPE @(TITLE))b", "ab", 1},
        // The name is substituted in the caller's context first.
        {"#(recordbuffer #(recordbuffer R @(TITLE)) @(PRICE))", "7.00", 0},
        {"#(recordbuffer $(UNSET_NAME) x)", "", 1},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Subst(context.get(), c.text), c.result) << c.text;
        EXPECT_EQ(LogMessages(3661).size(), c.logged) << c.text;
        std::remove("errlog.err");
    }
    // The comma operator runs the substitution first and discards its text, then reads the log
    // that it wrote.
    const std::vector<std::string> unknown =
        (Subst(context.get(), "#(recordbuffer NOPE x)"), LogMessages(3661));
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0], "#(recordbuffer NOPE x) : unknown named Recordbuffer:NOPE");
    // A call without its closing parenthesis is not taken.
    EXPECT_EQ(LogMessages(3661).size(), 1u);
    // The log still holds the single line from NOPE, so an unchanged count of 1 means this call
    // added none.
    Subst(context.get(), "#(recordbuffer R @(TITLE)");
    EXPECT_EQ(LogMessages(3661).size(), 1u);
}

// testing::Bool() runs each test twice, with false and with true, and PersonalityName supplies the
// suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Personalities, RecordBufferFunc, testing::Bool(),
                         builtinstest::PersonalityName);

} // namespace
