// The export collection on each personality: "___ExportCollect" over the data object's selection
// and type maps (shared other ends, structures below linked parts with a loop, history folders by
// the element's own type, implicit parents with a word that is no key, masters without identity
// record, a structure 5,000 levels deep), its counts and folder lists, the failures of the data
// object checks; "___ExportDlg" with its type maps from the export groups and the link table,
// "__MARK__" and the dialog's answers.
#include "base/ini_file.h"
#include "dataobjects/named_selection.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/named_maps.h"
#include "platform/os/own_module.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "support/unreadable_row.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::LogMessages;

// The script function of the tests: the implicit parents of the element named "Child" are the
// words the test gives, of no other element none.
class ImplicitParents : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // Reads NAME from the record in the context and passes the answer through ___ReturnString, as
    // a script function would. Both text arguments are ignored, so the answer depends on the
    // record alone.
    int Execute(VTL_DB_WD* context, const char*, const char*) override {
        CComVariant name;
        context->getIRecordBuffer()->GetValue(CComVariant(u"NAME"), &name);
        name.ChangeType(VT_BSTR);
        // The conversion may fail, for instance on a null NAME, so the type is checked before
        // bstrVal is read.
        const bool child = name.vt == VT_BSTR && CComBSTR(name.bstrVal).ToAnsi() == "Child";
        return CallPublic(context, "___ReturnString", child ? words.c_str() : "", nullptr);
    }
    // Set by a test before the collection runs; left empty, "Child" has no implicit parents
    // either.
    std::string words;
};

// A test writes its rows with Element, Link and History, puts the masters into S with Select,
// names S and the type maps in EXP with MakeObject, and then runs Call. The results are further
// keys of the same data object, read with Value and List. The parameter chooses the personality,
// and each test builds its own database and session.
class ExportCollect : public logintest::LoginOnDatabase, public testing::WithParamInterface<bool> {
protected:
    ExportCollect() : LoginOnDatabase(GetParam()) {}
    // The order matters: the rows and ini entries must be there before the session is opened, the
    // login comes before the configuration is changed, and the object model is renewed after that
    // change. The context is filled last because it needs the session and the ELEMENT folder.
    void SetUp() override {
        MakeDatabase(true);
        // Test types: documents below QEL.DOC, parts below QEL.PART without a history symbol,
        // both in ELEMENT; relationships between them and to the demo parts.
        for (const char* row : {"('TEST.PART.DOC', 'DEMO.PART', 'TEST.DOC')",
                                "('TEST.DOC.PART', 'TEST.DOC', 'TEST.PART')",
                                "('TEST.DRAWING.PART', 'DEMO.DRAWING', 'DEMO.PART')"})
            Run(std::string("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, "
                            "CHILD_ENTITY) VALUES ") +
                row);
        {
            // The block ends the ini object's life before the session is made from the same file.
            IniFile ini(m_made.ini_file.c_str());
            // TEST.DOC shares the DEMO group with the logged-in user and TEST.PART does not, which
            // decides what the dialog test finds on offer.
            ini.Set("TEST.DOC", "ExportGroups", "OTHER,DEMO");
            ini.Set("TEST.PART", "ExportGroups", "OTHER");
        }
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, "demo", m_made.demo_password), S_OK);
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [&](Configuration& configuration) {
            // The lambda returns whether the attributes were set, so the && chain below stops at
            // the first failure and the ASSERT around it reports it.
            const auto set = [&](const std::string& path,
                                 const std::vector<std::pair<std::string, std::string>>& values) {
                return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", path, values);
            };
            // Besides the ordinary test types, three entries serve single tests: TEST.OTHER names
            // a history folder that does not exist, TEST.WIDE takes its record id from the
            // variable WIDE_ID, and DEMODOC has two containers whose paths are built from
            // FILE_NAME.
            return set("EntityTypes/TEST.DOC",
                       {{"Description", "Test document"}, {"IdentityFolder", "ELEMENT"}}) &&
                   set("EntityTypes/TEST.PART",
                       {{"Description", "Test part"}, {"IdentityFolder", "ELEMENT"}}) &&
                   set("EntityTypesStructure/DemoDocuments/Test", {{"1", "TEST.DOC"}}) &&
                   set("EntityTypes/TEST.OTHER", {{"Description", "Test element"},
                                                  {"IdentityFolder", "ELEMENT"},
                                                  {"HistoryFolder", "NO_SUCH_FOLDER"}}) &&
                   set("EntityTypesStructure/TestOthers", {{"1", "TEST.OTHER"}}) &&
                   set("EntityTypes/TEST.WIDE", {{"Description", "Test element of a wide id"},
                                                 {"IdentityFolder", "ELEMENT #(subst:WIDE_ID)"}}) &&
                   set("EntityTypesStructure/TestWide", {{"1", "TEST.WIDE"}}) &&
                   set("EntityTypesStructure/DemoParts/Test", {{"1", "TEST.PART"}}) &&
                   set("DocumentTypes/DEMODOC",
                       {{"CONTAINER0", "documents\\originals\\#(FILE_NAME).txt"},
                        {"CONTAINER1", "documents\\previews\\#(FILE_NAME).pdf"}});
        }));
        // The model is replaced so that it is built with the test types just added. The old one
        // goes first because its successor takes its place in the session.
        delete m_session->GetObjectModel();
        new CObjectModel(m_session.p); // registers itself with the session, which owns it
        auto parents = std::make_unique<ImplicitParents>(m_session->GetInternalFunctions(),
                                                         "GetExportImplicitParentQelkeys", 0);
        // Ownership passes to the function list only after add has succeeded; if the ASSERT leaves
        // here, the unique_ptr still frees the object. From then on m_parents is a borrowed
        // pointer for setting the words.
        ASSERT_EQ(m_session->GetInternalFunctions()->add(parents.get()), 0);
        m_parents = parents.release();
        ASSERT_EQ(m_session->GetFolder(logintest::B("ELEMENT"), &m_elements), S_OK);
        m_context.setCU(m_session.p);
        m_context.setIFolder(m_elements);
        // Messages logged during set-up would otherwise be counted by tests that expect an exact
        // number.
        std::remove("errlog.err");
    }
    void TearDown() override {
        // The folder and the session are let go before the base class takes down the database they
        // work on.
        m_elements.Release();
        m_session.Release();
        LoginOnDatabase::TearDown();
    }
    INamedMaps& Maps() { return *m_session->GetNamedMaps(); }
    int Call(const char* name, const std::string& argument) {
        return m_session->CallInternalFunction(&m_context, name, argument.c_str(), nullptr);
    }
    // The texts go into the statement as they are, so a caller has to double a quote itself.
    // Without an ident the column gets an empty text.
    void Element(int key, const char* type, const char* name, const char* ident = "") {
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT) VALUES (" +
            std::to_string(key) + ", '" + type + "', '" + name + "', '" + ident + "')");
    }
    void Link(int key, int parent, int child, const char* relationship) {
        Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) "
            "VALUES (" +
            std::to_string(key) + ", " + std::to_string(parent) + ", " + std::to_string(child) +
            ", '" + relationship + "')");
    }
    // A history row carries no element key; it belongs to an element through the same IDENT, as
    // rows 981 to 984 of the first test show.
    void History(int key, const char* folder, const char* ident) {
        Run(std::string("INSERT INTO ") + folder + " (QELKEY, IDENT, REVISION) VALUES (" +
            std::to_string(key) + ", '" + ident + "', 'A')");
    }
    // The record of the key in the folder.
    CComPtr<IRecordBuffer> Record(const char* folderName, int key) {
        CComPtr<IVantrelFolder> folder;
        m_session->GetFolder(logintest::B(folderName), &folder);
        CComPtr<IRecordBuffer> wanted;
        CComPtr<IRecordBuffer> found;
        LONG count = 0;
        // A buffer holding just the key serves as the search pattern. Any step that fails gives a
        // null record, which RecordId turns into 0.
        if (folder == nullptr || FAILED(folder->CreateBuffer(&wanted)) ||
            FAILED(wanted->SetValue(CComVariant(u"QELKEY"), CComVariant(key))) ||
            FAILED(folder->GetRecordByKey(wanted, &found, &count)))
            return nullptr;
        return found;
    }
    LONG RecordId(const char* folder, int key) {
        LONG id = 0;
        if (const CComPtr<IRecordBuffer> record = Record(folder, key))
            record->get_RecID(&id);
        return id;
    }
    // The named selection S of ELEMENT with the elements of the keys.
    void Select(const std::vector<int>& keys) {
        NamedSelection& named = *m_session->GetNamedSelectionRegistry();
        // TheDataObjectsChecks calls this once per case, so creating S again under the same name
        // must answer 0 too. A failing ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(named.Selection_Create(m_elements, "S"), 0);
        for (const int key : keys)
            ASSERT_EQ(named.AddRecord("S", Record("ELEMENT", key)), 0) << key;
    }
    // The data object EXP over S with the type maps (type -> "1" or "0").
    void MakeObject(const std::map<std::string, std::string>& types,
                    const std::map<std::string, std::string>& typesAll) {
        // The data object does not contain the type maps but holds their names, so a test can
        // destroy TYPES while EXP still refers to it.
        Maps().Create("EXP");
        Maps().Create("TYPES");
        Maps().Create("TYPESALL");
        for (const auto& [type, value] : types)
            Maps().SetValue("TYPES", type, value);
        for (const auto& [type, value] : typesAll)
            Maps().SetValue("TYPESALL", type, value);
        Maps().SetValue("EXP", "EntityTypes", "TYPES");
        Maps().SetValue("EXP", "EntityTypesAll", "TYPESALL");
        Maps().SetValue("EXP", "selectedElements", "S");
    }
    std::string Value(const char* key) {
        // A key that was not set shows as "(none)", which keeps it apart from a key set to an
        // empty text.
        const char* value = Maps().GetValue("EXP", key);
        return value != nullptr ? value : "(none)";
    }
    // The entries of the list the data object names under the key, with the record ids turned
    // back into the keys of the records (looked up in the folder of each value's name).
    std::map<int, std::string> List(const char* key, const char* folder) {
        std::map<int, std::string> keys;
        // The data object holds the list's name, not the list, so two steps are needed; a list
        // that does not exist gives an empty result.
        const INamedMaps::Entries* entries = Maps().FindMap(Value(key));
        if (entries == nullptr)
            return keys;
        CComPtr<IVantrelFolder> opened;
        m_session->GetFolder(logintest::B(folder), &opened);
        // The ids are looked up in the one folder given, whatever folder an entry names. An id
        // that cannot be read there is entered as a negative number, for example 12 as -12, so it
        // cannot pass for a real key and still shows up in a comparison.
        for (const auto& [id, value] : *entries) {
            CComPtr<IRecordBuffer> record;
            CComVariant qelkey;
            if (opened != nullptr && SUCCEEDED(opened->GetRecordAtRecId(std::stol(id), &record)) &&
                record != nullptr && SUCCEEDED(record->GetValue(CComVariant(u"QELKEY"), &qelkey)) &&
                SUCCEEDED(qelkey.ChangeType(VT_I4)))
                keys[qelkey.lVal] = value;
            else
                keys[-std::stoi(id)] = value;
        }
        return keys;
    }

    CComPtr<CVANTRELUser> m_session;
    CComPtr<IVantrelFolder> m_elements;
    // Borrowed; released to the session's function list in SetUp.
    ImplicitParents* m_parents = nullptr;
    // Shared by the calls of a test, which may add a record and marked elements before calling.
    VTL_DB_WD m_context;
};

TEST_P(ExportCollect, SharedEndsStructuresHistoryAndCounts) {
    // Two masters linked to the same document; the document to a test part; a drawing as
    // master without identity record.
    Element(901, "DEMO.PART", "Master 1", "M-1");
    Element(902, "DEMO.PART", "Master 2", "M-2");
    Element(903, "TEST.DOC", "Doc", "D-1");
    Element(904, "TEST.PART", "Part of doc", "T-1");
    Element(905, "DEMO.DRAWING", "No identity");
    Link(951, 901, 903, "TEST.PART.DOC");
    Link(952, 902, 903, "TEST.PART.DOC");
    Link(953, 903, 904, "TEST.DOC.PART");
    // A part structure of three levels below master 1, with a row that loops back.
    Element(911, "DEMO.PART", "Level 1");
    Element(912, "DEMO.PART", "Level 2");
    Element(913, "DEMO.PART", "Level 3");
    Link(961, 901, 911, "DEMO.XREF.PART");
    Link(962, 911, 912, "DEMO.XREF.PART");
    Link(963, 912, 913, "DEMO.XREF.PART");
    // Row 964 leads from level 3 back to level 1, so a walk that did not remember the elements it
    // had visited would not end.
    Link(964, 913, 911, "DEMO.XREF.PART");
    // Histories: the document's and the part's by their own types; a document history row of
    // the part's IDENT is not the part's.
    History(981, "HISTORY_PART", "M-1");
    History(982, "HISTORY_DOCUMENT", "D-1");
    History(983, "HISTORY_PART", "T-1");
    History(984, "HISTORY_DOCUMENT", "T-1");
    Select({901, 902, 905});
    // The document type is in the first map and the test part in the second alone, so part 904 has
    // to be reached through document 903.
    MakeObject({{"TEST.DOC", "0"}, {"DEMO.PART", "1"}}, {{"TEST.PART", "0"}});

    // The lower-case name finds EXP, and "-noconfirmed" is accepted because the option is compared
    // by its beginning.
    EXPECT_EQ(Call("___ExportCollect", "exp -noconfirmed"), 0);
    // The figure after the type is 1 for the selected masters and 0 for elements reached from
    // them. Document 903 appears once although both masters link to it, and 905 is missing because
    // it has no identity record.
    EXPECT_EQ(List("ALLELEMENTS", "ELEMENT"), (std::map<int, std::string>{{901, "DEMO.PART 1"},
                                                                          {902, "DEMO.PART 1"},
                                                                          {903, "TEST.DOC 0"},
                                                                          {904, "TEST.PART 0"},
                                                                          {911, "DEMO.PART 0"},
                                                                          {912, "DEMO.PART 0"},
                                                                          {913, "DEMO.PART 0"}}));
    // The loop's link 964 is listed as well: its two ends were already collected, but the link
    // itself is a row to export.
    EXPECT_EQ(List("ALLXREFS", "XREF_ELEMENT"),
              (std::map<int, std::string>{{951, "XREF_ELEMENT 0"},
                                          {952, "XREF_ELEMENT 0"},
                                          {953, "XREF_ELEMENT 0"},
                                          {961, "XREF_ELEMENT 0"},
                                          {962, "XREF_ELEMENT 0"},
                                          {963, "XREF_ELEMENT 0"},
                                          {964, "XREF_ELEMENT 0"}}));
    // Record ids of both history folders share this list, and List reads them in one folder, so
    // single keys are checked here instead of the whole map.
    const std::map<int, std::string> history = List("ALLHISTORY", "HISTORY_PART");
    EXPECT_EQ(history.count(981), 1u);
    EXPECT_EQ(history.count(983), 1u);
    EXPECT_EQ(List("ALLHISTORY", "HISTORY_DOCUMENT").count(982), 1u);
    // The three are 981 and 983 for the parts and 982 for the document.
    EXPECT_EQ(Maps().FindMap(Value("ALLHISTORY"))->size(), 3u) << "not the document row 984";
    // The seven are 901 to 904 and 911 to 913.
    EXPECT_EQ(Value("exportElementCount"), "7");
    EXPECT_EQ(Value("exportFilesCount"), "0");
    EXPECT_EQ(Value("exportFilesSize"), "0");
    // A blank follows each folder name, the last one included.
    EXPECT_EQ(Value("AllElementFolders"), "ELEMENT ");
    EXPECT_EQ(Value("AllHistoryFolders"), "HISTORY_DOCUMENT HISTORY_PART ");
    const std::vector<std::string> missing = LogMessages(7111);
    // An element without identity record costs one message and is left out; the call above still
    // answered 0.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("Cannot get Record with QELKEY 905"), std::string::npos)
        << missing[0];
}

// A record id read for an identity record names the record only when it is a whole number of
// 32 bits: an id beyond them, whose low bits are another record's id, names none.
TEST_P(ExportCollect, AnIdentityRecordIdBeyond32BitsNamesNoRecord) {
    Element(901, "DEMO.PART", "The id of the low bits");
    Element(902, "TEST.WIDE", "Wide");
    // The record id is read back because the database assigns it, and the next step needs it as
    // the low half of a larger number.
    const LONG lowBits = RecordId("ELEMENT", 901);
    ASSERT_GT(lowBits, 0);
    // Adds 2 to the 32nd to the real id: were that id 7, the text would be 4294967303, and cutting
    // it to 32 bits would give 7 again. Element 901 is not selected, so it could get into the list
    // only through such a cut.
    m_session->GetEnvironment().put(("WIDE_ID=" + std::to_string((1LL << 32) + lowBits)).c_str());
    Select({902});
    MakeObject({{"TEST.WIDE", "1"}}, {});

    EXPECT_EQ(Call("___ExportCollect", "exp -noconfirmed"), 0);
    EXPECT_EQ(List("ALLELEMENTS", "ELEMENT").count(901), 0u);
    const std::vector<std::string> missing = LogMessages(7111);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("Cannot get Record with QELKEY 902"), std::string::npos)
        << missing[0];
}

// A link row that cannot be read is no missing link: the collection fails with the reason
// instead of leaving the link and the element at its other end out.
TEST_P(ExportCollect, ALinkRowThatCannotBeReadFailsTheCollection) {
    Element(901, "DEMO.PART", "Master", "M-1");
    Element(903, "TEST.DOC", "Doc", "D-1");
    Link(951, 901, 903, "TEST.PART.DOC");
    // The row is made unreadable after it was inserted, so the link exists but reading it fails.
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "XREF_ELEMENT", "951"),
              SQLITE_OK);
    Select({901});
    MakeObject({{"TEST.DOC", "0"}}, {});
    EXPECT_NE(Call("___ExportCollect", "exp -noconfirmed"), 0);
    const std::vector<std::string> lines = LogMessages(7112);
    // The ASSERT guards the access to the first line below.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("the links where"), std::string::npos) << lines[0];
}

TEST_P(ExportCollect, ImplicitParentsAreKeysOnly) {
    Element(901, "DEMO.PART", "Child", "C-1");
    Element(902, "DEMO.PART", "Parent");
    Element(903, "DEMO.PART", "Other");
    Link(951, 902, 901, "DEMO.XREF.PART");
    Link(952, 903, 901, "DEMO.XREF.PART");
    // Five words: 902 is a parent that exists, and the other four each cost a message. 903 exists
    // and is linked to the child, so reading "903x" as 903 would show up as an extra element and
    // link.
    m_parents->words = "902 1 OR 1=1 903x";
    Select({901});
    // With both type maps empty no ordinary link is followed, so 902 can come in only as an
    // implicit parent.
    MakeObject({}, {});
    EXPECT_EQ(Call("___ExportCollect", "EXP -noconfirm"), 0);
    EXPECT_EQ(List("ALLELEMENTS", "ELEMENT"),
              (std::map<int, std::string>{{901, "DEMO.PART 1"}, {902, "DEMO.PART 0"}}));
    EXPECT_EQ(List("ALLXREFS", "XREF_ELEMENT"),
              (std::map<int, std::string>{{951, "XREF_ELEMENT 0"}}));
    // "1" is a key of no element; "OR", "1=1" and "903x" are no keys.
    EXPECT_EQ(LogMessages(7111).size(), 4u);
}

TEST_P(ExportCollect, AStructureThreeThousandLevelsDeepIsCollectedWhole) {
    constexpr int kLevels = 3000;
    Run("CREATE TABLE NUMS (N INT)");
    Run("INSERT INTO NUMS (N) VALUES (1)");
    // Each round adds the largest number so far to a copy of the rows and so doubles them without
    // gaps: 1, then 1 to 2, then 1 to 4. After 13 rounds there are 8192, enough for the 3000
    // levels.
    for (int i = 0; i < 13; ++i)
        Run("INSERT INTO NUMS (N) SELECT N + (SELECT MAX(N) FROM NUMS) FROM NUMS");
    // The elements get the keys 100001 to 103000.
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) SELECT 100000 + N, 'DEMO.PART', 'deep' "
        "FROM NUMS WHERE N <= " +
        std::to_string(kLevels));
    // Link N joins level N to level N + 1, so N stops at 2999: row 202999 joins 102999 to 103000.
    // That makes one link fewer than there are elements.
    Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) SELECT "
        "200000 + N, 100000 + N, 100001 + N, 'DEMO.XREF.PART' FROM NUMS WHERE N < " +
        std::to_string(kLevels));
    Select({100001});
    MakeObject({{"DEMO.PART", "1"}}, {});
    // Walking down with one nested call per level would take 3000 nested calls here.
    EXPECT_EQ(Call("___ExportCollect", "EXP -noconfirm"), 0);
    EXPECT_EQ(Value("exportElementCount"), std::to_string(kLevels));
    EXPECT_EQ(Maps().FindMap(Value("ALLXREFS"))->size(), static_cast<std::size_t>(kLevels - 1));
}

TEST_P(ExportCollect, TheDataObjectsChecks) {
    Element(901, "DEMO.PART", "Master");
    struct Case {
        const char* what;
        // Applied to a freshly built data object and selection, so each case differs from a
        // working one in a single respect.
        std::function<void(INamedMaps&, NamedSelection&)> change;
        int want;
        // The message code expected in the log; 0 marks the case that is meant to succeed and has
        // no message to check.
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"no data object", [](INamedMaps& m, NamedSelection&) { m.Destroy("EXP"); }, 2, 7101,
         "Export data object EXP does not exist!"},
        {"no EntityTypes",
         [](INamedMaps& m, NamedSelection&) { m.RemoveKey("EXP", "EntityTypes"); }, 2, 7102,
         "No Map EntityTypes defined in export data object EXP!"},
        {"EntityTypes map missing", [](INamedMaps& m, NamedSelection&) { m.Destroy("TYPES"); }, 2,
         7103, "Map EntityTypes=TYPES defined in export data object EXP does not exist!"},
        {"no EntityTypesAll",
         [](INamedMaps& m, NamedSelection&) { m.RemoveKey("EXP", "EntityTypesAll"); }, 2, 7104,
         "No Map EntityTypesAll defined in export data object EXP!"},
        {"EntityTypesAll map missing",
         [](INamedMaps& m, NamedSelection&) { m.Destroy("TYPESALL"); }, 2, 7105,
         "Map EntityTypesAll=TYPESALL defined in export data object EXP does not exist!"},
        {"no selectedElements",
         [](INamedMaps& m, NamedSelection&) { m.RemoveKey("EXP", "selectedElements"); }, 2, 7106,
         "No entry selectedElements defined in export data object EXP!"},
        {"blank selectedElements",
         [](INamedMaps& m, NamedSelection&) { m.SetValue("EXP", "selectedElements", " "); }, 2,
         7107, "No entry selectedElements defined in export data object EXP!"},
        {"selection missing",
         [](INamedMaps& m, NamedSelection&) { m.SetValue("EXP", "selectedElements", "NONE"); }, 3,
         7108, "No selected elements found, named selection NONE does not exist!"},
        {"selection empty", [](INamedMaps&, NamedSelection& s) { s.Clear("S"); }, 3, 7109,
         "No elements selected, named selection S is empty!"},
        {"unknown types are followed nowhere",
         [](INamedMaps& m, NamedSelection&) {
             // Neither an unknown type nor a value other than 0 and 1 is an error; the collection
             // still answers 0.
             m.SetValue("TYPES", "NO.SUCH.TYPE", "1");
             m.SetValue("TYPESALL", "DEMO.PART", "x");
         },
         0, 0, ""},
    };
    for (const Case& c : cases) {
        // Log, selection and maps are renewed for each case, since the case before has damaged
        // them and exactly one line per code is expected.
        std::remove("errlog.err");
        Select({901});
        MakeObject({}, {});
        c.change(Maps(), *m_session->GetNamedSelectionRegistry());
        EXPECT_EQ(Call("___ExportCollect", "exp -noconfirm"), c.want) << c.what;
        if (c.code == 0)
            continue;
        const std::vector<std::string> lines = LogMessages(c.code);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    }
    // An argument that gives no name of a data object is refused with -1, apart from the 2 and 3
    // that report faults in the object or its selection.
    for (const char* refused : {"", " ", "$(NOTHING)"})
        EXPECT_EQ(Call("___ExportCollect", refused), -1) << refused;
    // The same answer is given when there is no context to work in.
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___ExportCollect", "EXP", nullptr), -1);
}

TEST_P(ExportCollect, TheDialogsTypeMapsMarkAndAnswers) {
    Element(901, "DEMO.PART", "Master");
    Element(902, "TEST.DOC", "Doc");
    Link(951, 901, 902, "TEST.PART.DOC");
    // The context: a DEMO.PART record with the master marked.
    Select({901});
    CComPtr<IVantrelSelection> marked;
    // The marked elements are a clone of S handed to the context; "__MARK__" in the argument takes
    // them from there instead of a named selection.
    ASSERT_EQ(m_session->GetNamedSelectionRegistry()->Clone("S", &marked), 0);
    m_context.setIRecordBuffer(Record("ELEMENT", 901));
    m_context.setISelection(marked);
    std::map<std::string, std::string> all;
    std::map<std::string, std::string> available;
    // Plays the user: it runs while Call is still waiting for the dialog, reads the maps offered
    // and writes the choice into the data object, whose name is the second argument.
    m_client->OnCall([&](const testsupport::ScriptedClient::Call& call) {
        if (call.method != "Command" || call.args[0] != "ExportLinkDlg")
            return;
        const auto copy = [&](const char* key, std::map<std::string, std::string>& into) {
            // Cleared first, so a later dialog replaces what an earlier one left in the map.
            into.clear();
            if (const INamedMaps::Entries* e = Maps().FindMap(Maps().GetValue(call.args[1], key)))
                into = *e;
        };
        copy("allEtypesMap", all);
        copy("availableEtypesMap", available);
        // The dialog chooses the document type.
        Maps().Create("CHOSEN");
        // The one map serves as both type maps, so the document type may be followed from the
        // master and from linked elements alike.
        Maps().SetValue("CHOSEN", "TEST.DOC", "0");
        Maps().SetValue(call.args[1], "EntityTypes", "CHOSEN");
        Maps().SetValue(call.args[1], "EntityTypesAll", "CHOSEN");
    });
    // The answers are used up in order by the three dialog calls below: 1 cancels the first, 0
    // confirms the other two.
    for (const LONG answer : {1, 0, 0})
        m_client->ScriptNumber("Command", answer);

    EXPECT_EQ(Call("___ExportDlg", "__MARK__ exp"), 1); // cancelled
    // The demo group may export demo parts (the demo ini) and test documents; TEST.PART's
    // groups are not the user's. The link table relates both to the context's type (it holds
    // each relationship in both directions); only demo parts form structures.
    EXPECT_EQ(all, (std::map<std::string, std::string>{{"DEMO.PART", "1"}, {"TEST.DOC", "0"}}));
    EXPECT_EQ(available, all);
    Maps().Destroy(Value("availableEtypesMap"));
    Maps().Destroy(Value("allEtypesMap"));
    // The marked element has been put into a selection of its own, and the data object names that
    // one.
    EXPECT_EQ(Value("selectedElements"), "EXPORTSELECTION");
    EXPECT_EQ(m_session->GetNamedSelectionRegistry()->GetCount("EXPORTSELECTION"), 1);
    EXPECT_NE(Value("infoText"), "(none)");

    // With -selection the call ends after the dialog and collects nothing, so ALLELEMENTS is still
    // unset. The marker is recognised in lower case too.
    EXPECT_EQ(Call("___ExportDlg", "__mark__ EXP -selection only"), 0);
    EXPECT_EQ(Value("ALLELEMENTS"), "(none)");
    // With -noconfirm the dialog is followed by the collection but not by a confirmation, so the
    // document chosen in the dialog now appears beside its master.
    EXPECT_EQ(Call("___ExportDlg", "__mark__ EXP -noconfirm"), 0);
    EXPECT_EQ(List("ALLELEMENTS", "ELEMENT"),
              (std::map<int, std::string>{{901, "DEMO.PART 1"}, {902, "TEST.DOC 0"}}));
    // A single word is a selection without a data object, hence no valid call.
    EXPECT_EQ(Call("___ExportDlg", "S"), -1);
    EXPECT_EQ(Call("___ExportDlg", ""), -1);
}

TEST_P(ExportCollect, FileSizesAddUpPastTwoGibibytes) {
    // FILE_TYPE leads to the containers of DEMODOC, and FILE_NAME completes their paths to big.txt
    // and big.pdf.
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_NAME) VALUES (901, "
        "'DEMO.PART', 'With files', 'DEMODOC', 'big')");
    Element(902, "DEMO.PART", "Without files");
    std::filesystem::create_directories("documents/originals");
    std::filesystem::create_directories("documents/previews");
    testsupport::WriteFile("documents/previews/big.pdf", "0123456789");
    testsupport::WriteFile("documents/originals/big.txt", "");
    // Gives the file a length of 3221225472 bytes without writing them; that is already beyond the
    // largest signed 32-bit number, 2147483647.
    std::filesystem::resize_file("documents/originals/big.txt", 3LL << 30); // sparse
    Select({901, 902});
    MakeObject({}, {});
    EXPECT_EQ(Call("___ExportCollect", "EXP -noconfirm"), 0);
    EXPECT_EQ(Value("exportFilesCount"), "2");
    // 3221225472 bytes of the text file and the 10 of the preview.
    EXPECT_EQ(Value("exportFilesSize"), "3221225482");
}

TEST_P(ExportCollect, BadRecordsArePassedOver) {
    // A quote in an IDENT, a document whose files are missing, a link to no element, a history
    // folder that cannot be opened.
    // The IDENT O'Brien, its quote doubled for the statements.
    Element(901, "DEMO.PART", "Quoted", "O''Brien");
    History(981, "HISTORY_PART", "O''Brien");
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_NAME) VALUES (902, "
        "'DEMO.PART', 'Files missing', 'DEMODOC', 'missing')");
    // The type's history folder does not exist, so looking for this element's history must fail
    // without ending the collection.
    Element(903, "TEST.OTHER", "No history folder", "X-1");
    Link(951, 901, 999, "TEST.PART.DOC");
    Select({901, 902, 903});
    MakeObject({{"TEST.DOC", "1"}}, {});
    // Four defects at once, and the answer is still 0: the collection passes over what it cannot
    // use and keeps the rest.
    EXPECT_EQ(Call("___ExportCollect", "EXP -noconfirm"), 0);
    EXPECT_EQ(Value("exportElementCount"), "3");
    // Files named by a record but missing on disk do not count, although element 902 itself is
    // collected.
    EXPECT_EQ(Value("exportFilesCount"), "0");
    EXPECT_EQ(List("ALLHISTORY", "HISTORY_PART"),
              (std::map<int, std::string>{{981, "HISTORY_PART 0"}}));
    EXPECT_EQ(Value("AllHistoryFolders"), "HISTORY_PART ");
    // The link stays in the list although its child 999 does not exist; the missing element is
    // reported below.
    EXPECT_EQ(List("ALLXREFS", "XREF_ELEMENT"),
              (std::map<int, std::string>{{951, "XREF_ELEMENT 0"}}));
    const std::vector<std::string> missing = LogMessages(7111);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("QELKEY 999"), std::string::npos) << missing[0];

    // A selection of another folder: its records' keys name no elements.
    CComPtr<IVantrelFolder> history;
    ASSERT_EQ(m_session->GetFolder(logintest::B("HISTORY_PART"), &history), S_OK);
    NamedSelection& named = *m_session->GetNamedSelectionRegistry();
    ASSERT_EQ(named.Selection_Create(history, "H"), 0);
    ASSERT_EQ(named.AddRecord("H", Record("HISTORY_PART", 981)), 0);
    // Replaces S in the same data object, whose results from the first run are still there.
    Maps().SetValue("EXP", "selectedElements", "H");
    std::remove("errlog.err");
    EXPECT_EQ(Call("___ExportCollect", "EXP -noconfirm"), 0);
    // The count goes from 3 back to 0, so a second run overwrites the earlier result. Key 981
    // belongs to a history row and names no element, which gives the single message.
    EXPECT_EQ(Value("exportElementCount"), "0");
    EXPECT_EQ(LogMessages(7111).size(), 1u);
}

// Goes through selection, type dialog, collection, confirmation dialog and the written package,
// with nothing played but the client.
TEST_P(ExportCollect, TheWholeChainWithTheClientsDialogs) {
    Element(901, "DEMO.PART", "Chain 1", "C-1");
    Element(902, "DEMO.PART", "Chain 2", "C-2");
    Link(951, 901, 902, "DEMO.XREF.PART");
    History(981, "HISTORY_PART", "C-1");
    History(982, "HISTORY_PART", "C-2");
    Select({901});
    m_context.setIRecordBuffer(Record("ELEMENT", 901));
    // Points the variable at the directory of the test's own module; it has to be set before the
    // chain is started.
    m_session->GetEnvironment().put(
        ("VTLDLLPath=" +
         std::filesystem::path(platform::os::OwnModuleFile()).parent_path().string())
            .c_str());
    // Both dialogs arrive as Command calls and are told apart by their first argument. The type
    // dialog supplies the maps to follow, the confirmation the directory and name from which the
    // package path is built.
    m_client->OnCall([&](const testsupport::ScriptedClient::Call& call) {
        if (call.method != "Command")
            return;
        const std::string& object = call.args[1];
        if (call.args[0] == "ExportLinkDlg") {
            Maps().Create("FOLLOW");
            Maps().SetValue("FOLLOW", "DEMO.PART", "1");
            Maps().SetValue(object, "EntityTypes", "FOLLOW");
            Maps().SetValue(object, "EntityTypesAll", "FOLLOW");
        } else if (call.args[0] == "ExportConfirmDlg") {
            Maps().SetValue(object, "outputDirectory", "out");
            Maps().SetValue(object, "outputFileName", "chain");
        }
    });
    // One 0 for each of the two dialogs, since without -noconfirm the confirmation is shown too.
    for (const LONG answer : {0, 0})
        m_client->ScriptNumber("Command", answer);
    EXPECT_EQ(Call("___ExportDlg", "S EXP"), 0);
    const std::string folder = Value("exportOutputDirectory");
    // The rest of the name is a time stamp, so only the beginning can be compared. The ASSERT also
    // makes sure the text is long enough to cut its last character below.
    ASSERT_EQ(folder.rfind("out/chain_", 0), 0u) << folder;
    // The archive has the folder's name without the closing slash, and the folder remains beside
    // it for the checks that follow.
    EXPECT_TRUE(std::filesystem::exists(folder.substr(0, folder.size() - 1) + ".zip"));
    const std::string ini = testsupport::ReadFile(folder + "VANTREL_Export.ini");
    const auto rowsOf = [&](const char* file) {
        std::map<std::string, std::string> rows; // NAME or IDENT -> master flag
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file((folder + file).c_str())) << file;
        for (const pugi::xml_node row :
             document.child("QEL_SYSTEMS").child("VANTREL").child("DATA").children("ROW"))
            rows[std::string(row.child_value("NAME")) + row.child_value("IDENT") +
                 row.child_value("RELATIONSHIP_ID")] = row.child_value("QEL_MASTER_ELEMENT");
        return rows;
    };
    // The flag is 1 for the selected element and 0 for the one reached by the link; link and
    // history rows carry no flag and give an empty text.
    EXPECT_EQ(rowsOf("AllElements.xml"),
              (std::map<std::string, std::string>{{"Chain 1C-1", "1"}, {"Chain 2C-2", "0"}}));
    EXPECT_EQ(rowsOf("AllXrefs.xml"), (std::map<std::string, std::string>{{"DEMO.XREF.PART", ""}}));
    EXPECT_EQ(rowsOf("AllHistory.xml"),
              (std::map<std::string, std::string>{{"C-1", ""}, {"C-2", ""}}));
    // The table name is taken from the schema file and then looked for in the ini section, so the
    // two files must agree on it whatever the name is.
    for (const auto& [schema, section] : {std::pair{"AllElements_Schema.xml", "AllElements"},
                                          std::pair{"AllXrefs_Schema.xml", "AllXrefs"},
                                          std::pair{"AllHistory_Schema.xml", "AllHistory"}}) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file((folder + schema).c_str())) << schema;
        const std::string table =
            document.child("xsd:schema").child("xsd:element").attribute("sql:relation").value();
        // Compared as one piece of text, which fixes the order Data, Schema, TableName directly
        // below the section's heading.
        EXPECT_NE(ini.find("[" + std::string(section) + "]\nData=" + section +
                           ".xml\nSchema=" + schema + "\nTableName=" + table + "\n"),
                  std::string::npos)
            << ini;
    }
}

// Runs each test once per personality; true is shown as Oracle and false as MsSql in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Personalities, ExportCollect, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MsSql";
                         });

} // namespace
