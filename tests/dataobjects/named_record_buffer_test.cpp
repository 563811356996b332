// The session's named record buffers: names without regard to case, generated names, Push and
// Pop, the field addressing of Set, the loads, the writes with the start status, the client's
// edit with and without the W right, key generation by entity type, calls, the document files'
// export and import with their log rows, and the answers to bad names and arguments.
#include "dataobjects/named_record_buffer.h"

#include "base/file_ops.h"
#include "base/kernel_rights.h"
#include "functions/framework/framework_support.h"
#include "interfaces/session.h"
#include "jobs/status.h"
#include "jobs/status_def.h"
#include "named_objects_fixture.h"
#include "script/qelenv.h"
#include "script/subst_status.h"
#include "script/vtl_db_wd.h"
#include "support/client_view.h"
#include "support/folder_double.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/record_double.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::LogMessages;

// Works on the named buffers of the session that the fixture logs in. Hold puts a stored document
// under a name, and Field reads it back through the entry of that name, so a test sees whichever
// record is current there.
class NamedRecords : public namedtest::NamedObjects {
protected:
    NamedRecordBuffer& Named() { return *m_session->GetNamedRecordBuffers(); }
    // A named record of the demo folder holding the stored record of the key.
    void Hold(const char* name, int key) {
        // Create gives the entry a new record of the folder and Push sets that one aside for the
        // stored record, so the entry then holds two. A failed ASSERT leaves only this helper, not
        // the test that called it.
        ASSERT_EQ(Named().RecordBuffer_Create(m_folder, name), 0);
        ASSERT_EQ(Named().Push(name, Record(key)), 0);
    }
    // Three answers are kept apart: "(none)" for an unknown name, "-" for a field that cannot be
    // read and "" for an empty one.
    std::string Field(const char* name, const char16_t* field) {
        NamedRecordBufferEntry* entry = Named().Find(name);
        return entry != nullptr ? Text(entry->GetCurrent(), field) : "(none)";
    }
    // Reads the table itself, so it shows what was written and not what the buffer holds.
    std::string Rows(const std::string& query) { return testsupport::QueryRows(Admin(), query); }
    void Configure(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& attributes) {
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [&](Configuration& configuration) {
            return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", path, attributes);
        })) << path;
        // The object model is made anew so that the attributes just set take effect; the old one
        // goes first because the new one takes its place in the session.
        delete m_session->GetObjectModel();
        new CObjectModel(m_session.p); // registers itself with the session, which owns it
    }
};

TEST_F(NamedRecords, NamesAreComparedWithoutRegardToCase) {
    ASSERT_EQ(Named().RecordBuffer_Create(m_folder, "Order"), 0);
    // The lookup ignores case, but the entry keeps the spelling it was created with.
    EXPECT_EQ(Named().Find("order")->GetName(), "Order");
    CComPtr<IRecordBuffer> record;
    // Get hands out a counted reference, which the smart pointer gives back at the end of the
    // test.
    EXPECT_EQ(Named().Get("ORDER", &record), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record.p, Named().Find("Order")->GetCurrent());
    // Taken while both the entry and this test hold the record, so the count must fall by exactly
    // one when the entry lets go.
    const ULONG held = References(record);

    // Creating it again replaces the entry and releases its record.
    ASSERT_EQ(Named().RecordBuffer_Create(m_folder, "ORDER"), 0);
    EXPECT_EQ(References(record), held - 1);
    EXPECT_NE(Named().Find("Order")->GetCurrent(), record.p);
    EXPECT_EQ(Named().Destroy("order"), 0);
    EXPECT_EQ(Named().Find("Order"), nullptr);
}

TEST_F(NamedRecords, GeneratedNamesCountInLowerCaseHexadecimal) {
    // The counter's start is read from the first name and not assumed, so names made earlier do
    // not disturb the test.
    const std::string first = Named().CreateUnique(m_folder);
    ASSERT_EQ(first.rfind("___RECORD_", 0), 0u) << first;
    // The prefix has 10 characters; what follows is the counter in hexadecimal.
    const unsigned counter = std::stoul(first.substr(10), nullptr, 16);
    // Eleven names in a row pass a digit above 9.
    for (unsigned i = 1; i <= 10; ++i) {
        char want[32];
        std::snprintf(want, sizeof want, "___RECORD_%x", counter + i);
        const char* made = Named().CreateUnique(m_folder);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made, want);
        // The pointers are compared, not the texts: the result points into the entry's own name
        // and is therefore good only as long as that entry exists.
        EXPECT_EQ(made, Named().Find(want)->GetName().c_str()) << "the entry's own name";
    }
    // A name in use is passed over.
    char taken[32];
    // The loop ended at counter + 10, so this takes the very name that is due next and the
    // generator has to go on to counter + 12.
    std::snprintf(taken, sizeof taken, "___RECORD_%x", counter + 11);
    ASSERT_EQ(Named().RecordBuffer_Create(m_folder, taken), 0);
    char next[32];
    std::snprintf(next, sizeof next, "___RECORD_%x", counter + 12);
    EXPECT_STREQ(Named().CreateUnique(m_folder), next);
}

// There is one place for a record set aside, not a stack. The first Push saves the entry's own
// record and makes Pump current; the second replaces Pump by Valve and leaves the saved one alone;
// a single Pop therefore returns to the own record, past Pump.
TEST_F(NamedRecords, PushSetsARecordAsideAndPopRestoresIt) {
    ASSERT_EQ(Named().RecordBuffer_Create(m_folder, "R"), 0);
    CComPtr<IRecordBuffer> own = Named().Find("R")->GetCurrent();
    CComPtr<IRecordBuffer> pump = Record(1);
    CComPtr<IRecordBuffer> valve = Record(2);
    const ULONG pumpHeld = References(pump);
    EXPECT_EQ(Named().Push("R", pump), 0);
    EXPECT_EQ(References(pump), pumpHeld + 1);
    EXPECT_EQ(Named().Push("R", valve), 0);
    EXPECT_EQ(References(pump), pumpHeld) << "the first pushed record is released";
    EXPECT_EQ(Named().Find("R")->GetSaved(), own.p);
    EXPECT_EQ(Field("R", u"TITLE"), "Valve");
    EXPECT_EQ(Named().Pop("R"), 0);
    EXPECT_EQ(Named().Find("R")->GetCurrent(), own.p);
    EXPECT_EQ(Named().Find("R")->GetSaved(), nullptr);

    // An entry that ends while pushed gives back both records.
    const ULONG valveHeld = References(valve);
    EXPECT_EQ(Named().Push("R", valve), 0);
    EXPECT_EQ(Named().Destroy("R"), 0);
    EXPECT_EQ(References(valve), valveHeld);
    // Only this test's own pointer is left, which proves that the saved record was released too
    // and not just the current one.
    EXPECT_EQ(References(own), 1u);
}

TEST_F(NamedRecords, SetAddressesFieldsByIndexNameOrSymbol) {
    Hold("R", 1);
    // The cases run in order on one record and build on each other: a field that cannot be
    // resolved, such as "Symbol" alone or index 99, returns 0 and writes nothing, so TITLE still
    // reads "By name". A symbol is stored as an item whose name starts with two dots; blanks
    // around it and a dot before it are dropped, so "symbol .Other  " is read back as ..OTHER. A
    // value of blanks reads back as empty.
    struct Case {
        const char* field;
        const char* value;
        const char16_t* read; // the item read back
        const char* want;
    } const kCases[] = {
        {"1", "By index", u"TITLE", "By index"},
        {"TITLE", "By name", u"TITLE", "By name"},
        {"Symbol:ActiveViewPtr", "12", u"..ActiveViewPtr", "12"},
        {"symbol .Other  ", "x", u"..OTHER", "x"},
        {"Symbol:", "y", u"..", "-"},
        {"Symbol", "z", u"TITLE", "By name"},
        {"99", "beyond", u"TITLE", "By name"},
        {"FILE_NAME", "   ", u"FILE_NAME", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Named().Set("R", c.field, c.value), 0) << c.field;
        EXPECT_EQ(Field("R", c.read), c.want) << c.field;
    }
    // Only a missing field name or an unknown entry is an error; a field the record lacks is not,
    // as index 99 showed.
    EXPECT_EQ(Named().Set("R", "", "v"), -1);
    EXPECT_EQ(Named().Set("R", nullptr, "v"), -1);
    EXPECT_EQ(Named().Set("Unknown", "TITLE", "v"), -1);
}

TEST_F(NamedRecords, InitLoadMergeAndDuplicate) {
    ASSERT_EQ(Named().RecordBuffer_Create(m_folder, "R"), 0);
    Named().Set("R", "TITLE", "Set");
    // Init empties the fields but keeps the entry, which the loads below go on using.
    EXPECT_EQ(Named().Init("R"), 0);
    EXPECT_EQ(Field("R", u"TITLE"), "");
    EXPECT_EQ(Named().Load("R", Record(2)), S_OK);
    EXPECT_EQ(Field("R", u"TITLE"), "Valve");
    EXPECT_EQ(Named().Merge("R", Record(3)), S_OK);
    EXPECT_EQ(Field("R", u"TITLE"), "Axle");

    CComPtr<IRecordBuffer> source = Record(2);
    EXPECT_EQ(Named().Duplicate("R", source), 0);
    // Duplicate makes a copy, so later changes under the name do not reach the source; Push, by
    // contrast, keeps the very record it is given.
    EXPECT_NE(Named().Find("R")->GetCurrent(), source.p);
    EXPECT_EQ(Field("R", u"TITLE"), "Valve");
    testsupport::RecordDouble cannotCopy;
    // When the copy fails the answer is -2 and the entry keeps the record it had.
    EXPECT_EQ(Named().Duplicate("R", &cannotCopy), -2);
    EXPECT_EQ(Field("R", u"TITLE"), "Valve");
    // The calls run from top to bottom while the table is being built; the loop only compares the
    // results. A missing source and an unknown name both give -1.
    struct Case {
        const char* what;
        int got;
    } const kCases[] = {
        {"load nothing", Named().Load("R", nullptr)},
        {"merge nothing", Named().Merge("R", nullptr)},
        {"duplicate nothing", Named().Duplicate("R", nullptr)},
        {"load into an unknown name", Named().Load("Unknown", source)},
        {"init an unknown name", Named().Init("Unknown")},
        {"update an unknown name", Named().Update("Unknown")},
        {"insert an unknown name", Named().Insert("Unknown")},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.got, -1) << c.what;
}

TEST_F(NamedRecords, InsertAndUpdateWriteRows) {
    // The insert gives the new record its key.
    ASSERT_EQ(Named().RecordBuffer_Create(m_folder, "New"), 0);
    Named().Set("New", "TITLE", "Gear");
    EXPECT_EQ(Named().Insert("New"), S_OK);
    // Insert writes the new key back into the buffer. The query needs it to find the row, and the
    // Update below has to change that same row.
    const std::string key = Field("New", u"QELKEY");
    EXPECT_EQ(Rows("SELECT TITLE FROM DEMO_DOCUMENT WHERE QELKEY = " + key), "Gear");
    // Set changes the buffer alone; the table follows only with the Update.
    Named().Set("New", "TITLE", "Gear wheel");
    EXPECT_EQ(Named().Update("New"), S_OK);
    EXPECT_EQ(Rows("SELECT TITLE FROM DEMO_DOCUMENT WHERE QELKEY = " + key), "Gear wheel");
}

// An element enters its type's start status whatever status key it was given, and the start
// status's OnEnter command runs for the stored record.
TEST_F(NamedRecords, InsertGivesAnElementItsStartStatusAndRunsItsOnEnter) {
    auto* status = dynamic_cast<STATUS*>(m_session->GetStatus());
    ASSERT_NE(status, nullptr);
    // The definition is handed out as const; the test alters it in place to attach its probe to
    // the start status.
    auto& start = const_cast<StatusDef&>(*status->GetConfig().FindStatus("00001"));
    start.SetOnEnter("EnterProbe");
    std::string entered;
    frameworktest::ProbeFunc& probe =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "EnterProbe", 0, 0);
    // The body reads NAME during the call and keeps the text, not the context or its record. It
    // captures the local text by reference, so the probe must not run after the test has ended.
    probe.body = [&](frameworktest::ProbeFunc&, VTL_DB_WD* context, const char*, const char*) {
        entered = Text(context->getIRecordBuffer(), u"NAME");
        return 0;
    };
    CVantrelFolder* folder = m_session->GetFolderByName("ELEMENT");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(Named().RecordBuffer_Create(folder, "New"), 0);
    Named().Set("New", "ENTITY_TYPE", "DEMO.DRAWING");
    Named().Set("New", "NAME", "Entered");
    // A status other than the start status, which Insert has to override: the row below carries
    // 00001.
    Named().Set("New", "STATUSKEY", "00007");
    EXPECT_EQ(Named().Insert("New"), S_OK);
    EXPECT_EQ(Rows("SELECT STATUSKEY FROM ELEMENT WHERE NAME = 'Entered'"), "00001");
    EXPECT_EQ(probe.seen.size(), 1u);
    // The name was already in the record when the command ran, so OnEnter sees the filled record
    // and not an empty one.
    EXPECT_EQ(entered, "Entered");
}

TEST_F(NamedRecords, EditNeedsTheWriteRight) {
    Hold("Doc", 1);
    // Switches on the trace message that is read below; the refusal further down is expected under
    // a number of its own.
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    EXPECT_EQ(Named().Edit("Doc", "DocForm", true), S_OK);
    std::vector<testsupport::ScriptedClient::Call> edits = m_client->CallsOf("EditRecord");
    ASSERT_EQ(edits.size(), 1u);
    // The client gets the product's name, the form and -1 for modal.
    EXPECT_EQ(edits[0].args,
              (std::vector<std::string>{m_session->GetProductInfo(0), "DocForm", "-1"}));
    // The client edits the current record itself, not a copy, so its changes are there under the
    // name afterwards.
    EXPECT_EQ(edits[0].objects[0], Named().Find("Doc")->GetCurrent());
    const std::vector<std::string> traced = LogMessages(3703);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].rfind("(0(", 0), 0u) << traced[0];
    EXPECT_NE(traced[0].find(")) NamedRecordBuffer::Edit( \"Doc\", \"DocForm\", modal )"),
              std::string::npos)
        << traced[0];

    // A record made at another site, which the user may only read here.
    m_session->GetEnvironment().setForce("LOCATION=SITE1");
    // Changes the row past the folder: the owner is now another user and the files come from
    // another site than the LOCATION just set.
    Run("UPDATE DEMO_DOCUMENT SET OWNER = 'OTHER', FILE_ORIG_AT = 'OTHER' WHERE QELKEY = 3");
    // The folder may still hold the record as it was read during the set-up; without this the old
    // owner would be seen and the edit allowed.
    m_folder->InvalidateCacheAtRecId(nullptr, -1);
    CComPtr<IRecordBuffer> locked;
    ASSERT_EQ(m_folder->GetRecordAtRecId(m_ids[2], &locked), S_OK);
    // Takes the place of Pump under the same name; the refusal thus depends on the record and not
    // on the entry.
    ASSERT_EQ(Named().Push("Doc", locked), 0);
    // Forgets the calls of the permitted edit, so that finding no EditRecord below speaks for the
    // refused one.
    m_client->ClearCalls();
    // The right is checked before the client is asked: the form does not open, the user gets a
    // message box and the log tells the rights and the owner.
    EXPECT_EQ(Named().Edit("Doc", "DocForm", false), -2);
    EXPECT_TRUE(m_client->CallsOf("EditRecord").empty());
    const std::vector<testsupport::ScriptedClient::Call> boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    // The German text is compared in the single-byte code page, hence the escapes for its umlauts.
    EXPECT_EQ(boxes[0].args[0],
              "Dieser Datensatz kann hier nicht ge\xe4ndert werden (keine Schreibrechte, "
              "B\xfcro-Arbeitsplatz, anderer Standort oder von einem anderen Benutzer gesperrt).");
    const std::vector<std::string> denied = LogMessages(3704);
    ASSERT_EQ(denied.size(), 1u);
    EXPECT_NE(denied[0].find("NamedRecordBuffer::Edit() -> -2; access denied! DynamicRights()-> "),
              std::string::npos)
        << denied[0];
    EXPECT_NE(denied[0].find("Owner=OTHER"), std::string::npos) << denied[0];
    EXPECT_EQ(Named().Edit("Unknown", "DocForm", false), -1);
}

TEST_F(NamedRecords, KeyGenFillsTheFieldsThatChange) {
    // KeyGen looks for an attribute named after its symbol with "KeyGen" behind it, so "Doc" leads
    // to DocKeyGen. The value lists FIELD=value pairs; here TITLE is set from itself and one word
    // is no pair.
    Configure("Folders/DEMO_DOCUMENT",
              {{"DocKeyGen", "TITLE=#(TITLE) FILE_NAME=fresh NOT_AN_ITEM TITLE=#(TITLE)"}});
    Configure("FolderStructure/Named", {{"1", "DEMO_DOCUMENT"}});
    Hold("Doc", 1);
    // FILE_NAME goes from "pump" to "fresh", while TITLE is computed from itself and stays. The
    // result is 2 although Generated_Fields names one field, so it is not the number of names
    // listed there.
    EXPECT_EQ(Named().KeyGen("Doc", "Doc"), 2);
    EXPECT_EQ(Field("Doc", u"FILE_NAME"), "fresh");
    EXPECT_EQ(Field("Doc", u"TITLE"), "Pump");
    EXPECT_EQ(m_session->GetEnvString("Generated_Fields"), "FILE_NAME ");
    // Nothing changes the second time.
    EXPECT_EQ(Named().KeyGen("Doc", "Doc"), 0);

    // Without the symbol: -2; without a folder that makes records: -3.
    EXPECT_EQ(Named().KeyGen("Doc", "None"), -2);
    const std::vector<std::string> missing = LogMessages(3701);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].rfind("Error: Attribute NoneKeyGen not found at EntityType ", 0), 0u);
    // KeyGen needs a new record from the folder of the current one; this folder gives none, so the
    // call ends with -3 and a message.
    testsupport::FolderDouble noRecords("DEMO_DOCUMENT", "");
    testsupport::RecordDouble elsewhere(noRecords, "", "");
    ASSERT_EQ(Named().Push("Doc", &elsewhere), 0);
    EXPECT_EQ(Named().KeyGen("Doc", "Doc"), -3);
    EXPECT_EQ(
        LogMessages(3702),
        std::vector<std::string>{"Error: Cannot create a RecordBuffer at Folder DEMO_DOCUMENT"});
    EXPECT_EQ(Named().KeyGen("Unknown", "Doc"), -1);
    EXPECT_EQ(Named().Destroy("Doc"), 0); // before the doubles go
}

TEST_F(NamedRecords, CallRunsAFunctionOnTheNamedRecord) {
    // The last argument is the probe's result, which Call has to return unchanged.
    frameworktest::ProbeFunc& probe =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "___Probe", 0, 5);
    IRecordBuffer* seenRecord = nullptr;
    IViewBase* seenView = nullptr;
    // Starts with a selection and not with null, so that null afterwards shows that the body ran
    // and found none in its context.
    IVantrelSelection* seenSelection = m_all;
    probe.body = [&](frameworktest::ProbeFunc& self, VTL_DB_WD* context, const char*, const char*) {
        seenRecord = context->getIRecordBuffer();
        seenView = context->getIView();
        seenSelection = context->getISelection();
        return self.result;
    };
    Hold("Doc", 2);
    testsupport::ClientView view("Documents", nullptr, nullptr);
    EXPECT_EQ(Named().SetView("Doc", &view), 0);
    // The caller's context has a selection but neither record nor view, so whatever the probe sees
    // of these comes from the entry.
    VTL_DB_WD caller;
    caller.setCU(m_session.p);
    caller.setISelection(m_all);
    EXPECT_EQ(Named().Call("Doc", &caller, "___Probe", "arg", "text"), 5);
    ASSERT_EQ(probe.seen.size(), 1u);
    EXPECT_EQ(probe.seen[0].argument, "arg");
    EXPECT_EQ(probe.seen[0].text, "text");
    EXPECT_EQ(seenRecord, Named().Find("Doc")->GetCurrent());
    EXPECT_EQ(seenView, &view);
    // The function gets a context of its own, with the entry's record and view; the caller's
    // selection does not belong to that record and is left out.
    EXPECT_EQ(seenSelection, nullptr);
    EXPECT_EQ(caller.getISelection(), m_all.p) << "the caller's context stays";
    // A null caller is allowed: the entry and its session suffice to run the function.
    EXPECT_EQ(Named().Call("Doc", nullptr, "___Probe", nullptr, nullptr), 5);
    EXPECT_EQ(Named().Call("Unknown", &caller, "___Probe", nullptr, nullptr), -1);
    // The entry holds a reference to the view, which is a local object here, so it must be taken
    // back before the view goes out of scope.
    EXPECT_EQ(Named().SetView("Doc", nullptr), 0);
    EXPECT_EQ(view.References(), 0);
    EXPECT_EQ(Named().SetView("Unknown", &view), -1);
}

TEST_F(NamedRecords, DocumentFilesGoOutAndComeBackWithTheirLogRows) {
    // Pump is the one document with a file type and a file name, which the export needs in order
    // to find its file.
    Hold("Doc", 1);
    // The document file of the demo document type, relative to the working folder.
    std::filesystem::create_directories("documents/originals");
    testsupport::WriteFile("documents/originals/pump.txt", "Pump manual\n");
    EXPECT_EQ(Named().ExportFiles("Doc", "exported"), 0);
    // The export puts the file below the type's name and a further folder; the import reads it
    // from the same place.
    EXPECT_EQ(testsupport::ReadFile("exported/DEMODOC/0/pump.txt"), "Pump manual\n");
    // With the original gone, only the import can bring the file back.
    std::filesystem::remove("documents/originals/pump.txt");
    EXPECT_EQ(Named().ImportFiles("Doc", "exported", "", ""), 0);
    EXPECT_EQ(testsupport::ReadFile("documents/originals/pump.txt"), "Pump manual\n");
    // Login rows are left out because the set-up writes them. The export logs its target folder;
    // the import logs the document type and its two last arguments in quotes, both empty here.
    EXPECT_EQ(Rows("SELECT LOG_SOURCE, LOG_DATA FROM VTL_LOG WHERE LOG_SOURCE <> 'VTL_LOGIN' "
                   "ORDER BY QELKEY"),
              "VTL_EXPORT_FILE,exported;VTL_IMPORT_FILE,DEMODOC \"\" \"\"");

    // A blank folder name counts as none. These calls also run while the table is built, and each
    // ends with -2.
    struct Case {
        const char* what;
        int got;
        int want;
    } const kCases[] = {
        {"export to no folder", Named().ExportFiles("Doc", ""), -2},
        {"export an unknown name", Named().ExportFiles("Unknown", "exported"), -2},
        {"import from no folder", Named().ImportFiles("Doc", " ", "", ""), -2},
        {"import into an unknown name", Named().ImportFiles("Unknown", "exported", "", ""), -2},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // A record without document fields takes no files.
    ASSERT_EQ(Named().RecordBuffer_Create(m_session->GetFolderByName("VTL_USER"), "User"), 0);
    // No file fields means nothing to do, which is a success and not an error.
    EXPECT_EQ(Named().ImportFiles("User", "exported", "", ""), 0);
}

// A folder whose new records are one record double.
class OneRecordFolder : public testsupport::FolderDouble {
public:
    // Hands out the member itself, so repeated calls give the same record.
    HRESULT CreateBuffer(IRecordBuffer** record) override {
        *record = &made;
        return S_OK;
    }
    // Lives inside the folder, so an entry that holds it has to be destroyed before the folder
    // goes.
    testsupport::RecordDouble made;
};

// The session is created without a login and without a database, so it knows no document types.
// The export must stop with -1 before it makes the target folder.
TEST(NamedRecordsBeforeTheLogin, NoDocumentFilesWithoutDocumentTypes) {
    OneRecordFolder folder;
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    NamedRecordBuffer& named = *session->GetNamedRecordBuffers();
    ASSERT_EQ(named.RecordBuffer_Create(&folder, "Doc"), 0);
    EXPECT_EQ(named.ExportFiles("Doc", "exported"), -1);
    EXPECT_FALSE(std::filesystem::exists("exported"));
    EXPECT_EQ(named.Destroy("Doc"), 0);
}

TEST_F(NamedRecords, NoExportDocumentTakesARecord) {
    Hold("Doc", 1);
    // An empty document argument is refused with the same -1 as an unknown name, so the result
    // alone does not tell the two apart.
    EXPECT_EQ(Named().WriteXml("Doc", {}), -1);
    EXPECT_EQ(Named().WriteXmlBase("Doc", {}), -1);
    EXPECT_EQ(Named().WriteXml("Unknown", {}), -1);
}

TEST_F(NamedRecords, BadNamesAndArguments) {
    testsupport::FolderDouble noRecords;
    // The answers differ by kind: Destroy gives 2 for no name at all but -2 for a name it does not
    // know, while the other calls here use -1 for both bad names and bad arguments.
    struct Case {
        const char* what;
        int got;
        int want;
    } const kCases[] = {
        {"create without a name", Named().RecordBuffer_Create(m_folder, nullptr), -1},
        {"create with a blank name", Named().RecordBuffer_Create(m_folder, " "), -1},
        {"create without a folder", Named().RecordBuffer_Create(nullptr, "X"), -1},
        {"create on a folder without records", Named().RecordBuffer_Create(&noRecords, "X"), -1},
        {"destroy no name", Named().Destroy(nullptr), 2},
        {"destroy an unknown name", Named().Destroy("Unknown"), -2},
        {"get into no out pointer", Named().Get("X", nullptr), -1},
        {"push to an unknown name", Named().Push("Unknown", nullptr), -1},
        {"pop an unknown name", Named().Pop("Unknown"), -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // The refused creations above must not leave a half-made entry behind under the name X.
    EXPECT_EQ(Named().Find("X"), nullptr);
    EXPECT_EQ(Named().CreateUnique(&noRecords), nullptr);
    // Filled beforehand, so that null after the failed Get shows that no old record is left for
    // the caller to mistake for the answer.
    CComPtr<IRecordBuffer> record = Record(1);
    EXPECT_EQ(Named().Get("Unknown", &record), -1);
    EXPECT_EQ(record, nullptr);
    ASSERT_EQ(Named().RecordBuffer_Create(m_folder, "R"), 0);
    // An existing entry with no record to push gives 1, unlike the -1 of an unknown name in the
    // table above.
    EXPECT_EQ(Named().Push("R", nullptr), 1);

    // Creations are logged only from here on: the list below holds the two that follow and neither
    // R nor the refused ones from before.
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    Named().RecordBuffer_Create(m_folder, "Traced");
    // A refused creation is logged as well, with its empty name and the result -1.
    Named().RecordBuffer_Create(nullptr, "");
    EXPECT_EQ(LogMessages(3651),
              (std::vector<std::string>{"RecordBuffer_Create(): Name=Traced -> ret=0 ",
                                        "RecordBuffer_Create(): Name= -> ret=-1 "}));
}

} // namespace
