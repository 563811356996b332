// The folder as drag source and drop target: the data a dragged selection puts into the
// client's data source, the effects that the folder's script functions allow for each kind of
// dropped data, the arguments its drop handlers get, a dropped mail message saved in a temporary
// folder of any name (or the drop's failure), and the data object's handle, which a drop gives up
// whatever its outcome.
#include "dataobjects/vantrel_folder.h"

#include "dataobjects/drag_drop_fixture.h"
#include "dataobjects/named_selection.h"
#include "dataobjects/ole_selection_list.h"
#include "script/vtl_db_wd.h"
#include "support/log_lines.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using dragdroptest::ProbeFunc;

// A folder script function whose condition state is fixed.
class ConditionedFunc : public CPublicFuncVTL {
public:
    // Only the condition state matters to the tests: they register the object under a handler name
    // and let the folder ask it while it works out an effect.
    ConditionedFunc(CPublicFuncList* list, const char* name, int state)
        : CPublicFuncVTL(list, name, 0), m_state(state) {}
    // Does nothing, because the tests that register this class ask for drop effects and make no
    // drop.
    int Execute(VTL_DB_WD*, const char*, const char*) override { return 0; }
    // The answer ignores context and argument, so a test picks the outcome by number: with 1 or 2
    // the folder allows no effect, with 4 it still allows the one its effect function gives.
    int CheckCondition(VTL_DB_WD*, const char*) override { return m_state; }

private:
    int m_state;
};

// The helpers mirror who owns a data object's handle. PutSelectionInDataSource and GetDropEffect
// leave it registered, so Drag and Effect revoke it themselves; DoDrop gives it up, so Drop must
// not revoke it. Folders, handles and probe functions come from the base fixture.
class FolderDragDrop : public dragdroptest::DragDropOnDatabase {
protected:
    void SetUp() override {
        // The base set-up goes first: DEMO_DOCUMENT is filled below but not created here.
        DragDropOnDatabase::SetUp();
        // Documents of DEMODOC (files below documents/originals), and parts without files.
        const char* kRows[][3] = {{"1", "QEL.DOC.ENG", "pump"},
                                  {"2", "QEL.DOC.ENG.CAD", "valve"},
                                  {"3", "QEL.DOC.ENG", "gear"},
                                  {"4", "A.X", "x"},
                                  {"5", "B.Y", "y"}};
        // PARTS has no FILE_TYPE or FILE_NAME column, so a drag from it offers no file list. That
        // lets the tests look at the snapshot format alone.
        Run("CREATE TABLE PARTS (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, TITLE VARCHAR(40), "
            "ENTITY_TYPE VARCHAR(40))");
        // Both tables get the same keys, titles and types, so one condition such as "QELKEY IN (1,
        // 2)" picks matching records in either folder and only the file columns make the
        // difference.
        for (const auto& row : kRows) {
            Run(std::string("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE, FILE_TYPE, "
                            "FILE_NAME) VALUES (") +
                row[0] + ", '" + row[2] + "', '" + row[1] + "', 'DEMODOC', '" + row[2] + "')");
            Run(std::string("INSERT INTO PARTS (QELKEY, TITLE, ENTITY_TYPE) VALUES (") + row[0] +
                ", '" + row[2] + "', '" + row[1] + "')");
        }
        // Only pump and valve get a file; gear has a row but nothing on disk, which shows that a
        // drag skips missing files. The rows hold the names without the extension. The path is
        // relative to the working directory, hence Absolute in the expectations.
        std::filesystem::create_directories("documents/originals");
        testsupport::WriteFile("documents/originals/pump.txt", "pump");
        testsupport::WriteFile("documents/originals/valve.txt", "valve");
    }

    // Drags the folder's records that meet the condition into a new data source: the result,
    // the effects (left as they were: 99) and the data.
    HRESULT Drag(const char* folder, const char* where, LONG& effects, CComPtr<IDataObject>& data) {
        CComPtr<IDataSource> source = NewSource();
        // The data object is fetched before the drag, so the caller can look at what the source
        // holds even when the drag fails.
        data = DataOf(source);
        LONG handle = Handle(source);
        // 99 is no combination of copy (1), move (2) and link (4), so a caller can tell an
        // untouched output from one that was written.
        effects = 99;
        const HRESULT hr =
            Folder(folder)->PutSelectionInDataSource(Select(folder, where), &handle, &effects);
        // A true result means the handle was still registered after the call. The revocation also
        // cleans up, so it runs for failed drags too.
        EXPECT_TRUE(platform::com::RevokeUnknownHandle(handle)) << "the drag leaves the handle";
        return hr;
    }
    // The data's formats by name, joined by ",".
    static std::string Formats(IDataObject* data) {
        std::string names;
        FORMATETC format{};
        // Formats are asked for by index until the data object stops answering S_OK, so the names
        // come out in the order it lists them; a source without formats gives an empty text.
        for (ULONG i = 0; data->EnumFormat(i, &format) == S_OK; ++i) {
            // CF_HDROP is a predefined format without a registered name, so its name is preset
            // here and the lookup is left to registered formats.
            char name[512] = "CF_HDROP";
            if (format.cfFormat != CF_HDROP)
                GetClipboardFormatName(format.cfFormat, name, sizeof name);
            names += (i > 0 ? "," : "") + std::string(name);
        }
        return names;
    }
    static std::string Absolute(const char* path) {
        return std::filesystem::absolute(path).string();
    }
    // The effect the folder allows for the data.
    LONG Effect(const char* folder, IDataObject* data, LONG keys, LONG recordId,
                HRESULT want = S_OK) {
        // The effect starts at 99, so a folder that failed to write its answer would show up in
        // the caller's comparison.
        const LONG handle = Handle(data);
        LONG effect = 99;
        EXPECT_EQ(Folder(folder)->GetDropEffect(nullptr, keys, handle, recordId, &effect), want);
        EXPECT_TRUE(platform::com::RevokeUnknownHandle(handle)) << "the client gives it up";
        return effect;
    }
    // The handle made here is not kept, as DoDrop revokes it whatever the result.
    HRESULT Drop(const char* folder, IUnknown* data, LONG effect, LONG recordId) {
        return Folder(folder)->DoDrop(nullptr, effect, Handle(data), recordId);
    }
    // The own data of the dragged documents 1 to 3 (the type prefix QEL.DOC.ENG).
    CComPtr<IDataObject> OwnData() {
        // The records have the types QEL.DOC.ENG, QEL.DOC.ENG.CAD and QEL.DOC.ENG; their common
        // leading components name the format, VantrelSys.QEL.DOC.ENG. They are dragged from PARTS
        // so that no file list sits beside the snapshot.
        LONG effects = 0;
        CComPtr<IDataObject> data;
        EXPECT_EQ(Drag("PARTS", "QELKEY IN (1, 2, 3)", effects, data), S_OK);
        return data;
    }
    // The placeholder keeps a function that was not called apart from one called with an empty
    // argument.
    static std::string LastArgument(const ProbeFunc& function) {
        return function.seen.empty() ? "(not called)" : function.seen.back().argument;
    }
};

TEST_F(FolderDragDrop, ASelectionGoesIntoTheDataSourceAsSnapshotAndAsFiles) {
    LONG effects = 0;
    CComPtr<IDataObject> data;
    // No "DragSupported", no FILE_TYPE: the snapshot only, for copy, move and link.
    ASSERT_EQ(Drag("PARTS", "QELKEY IN (1, 2)", effects, data), S_OK);
    EXPECT_EQ(Formats(data), "VantrelSys.QEL.DOC.ENG");
    // 7 is copy 1 + move 2 + link 4. With a file list, below, move drops out and 1 + 4 = 5
    // remains.
    EXPECT_EQ(effects, 7);

    // Documents whose files exist: their file list too, for copy and link.
    ASSERT_EQ(Drag("DEMO_DOCUMENT", "QELKEY IN (1, 2, 3)", effects, data), S_OK);
    EXPECT_EQ(Formats(data), "VantrelSys.QEL.DOC.ENG,Preferred DropEffect,CF_HDROP");
    EXPECT_EQ(effects, 5);
    // An index of -1 asks for the whole content, and the medium must be global memory because the
    // checks read it through its handle.
    const FORMATETC files{CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&files, &medium), S_OK);
    EXPECT_EQ(platform::os::DropFileNames(medium.hGlobal),
              (std::vector<std::string>{Absolute("documents/originals/pump.txt"),
                                        Absolute("documents/originals/valve.txt")}))
        << "the gear has no file";
    // The medium belongs to the caller after GetData, so it is released before the same variable
    // receives the next format.
    ReleaseStgMedium(&medium);
    const FORMATETC preferred{
        static_cast<CLIPFORMAT>(RegisterClipboardFormat("Preferred DropEffect")), DVASPECT_CONTENT,
        -1, TYMED_HGLOBAL};
    ASSERT_EQ(data->GetData(&preferred, &medium), S_OK);
    // The preferred effect is a four-byte number, low byte first: the bytes 01 00 00 00 stand for
    // 1, which is copy.
    ASSERT_EQ(GlobalSize(medium.hGlobal), 4u);
    EXPECT_EQ(std::memcmp(GlobalLock(medium.hGlobal), "\x01\0\0\0", 4), 0);
    ReleaseStgMedium(&medium);

    // Types without a common first component make no format.
    EXPECT_EQ(Drag("PARTS", "QELKEY IN (4, 5)", effects, data), E_FAIL);
    EXPECT_EQ(Formats(data), "");
}

// The function gets the number of selected records as text. Answer 1 lets the drag go on and 0
// makes it fail; 2 reports success but puts nothing into the source and leaves the effects at 99.
// An empty selection is refused even with answer 1, yet the function is still asked first, with
// "0".
TEST_F(FolderDragDrop, DragSupportedDecidesWhatTheDragAllows) {
    ProbeFunc& dragSupported = Function("DragSupported");
    struct Case {
        const char* where;
        int allowed;
        HRESULT hr;
        LONG effects;
        const char* formats;
        const char* argument;
    } const kCases[] = {
        {"QELKEY IN (1, 2)", 2, S_OK, 99, "", "2"},
        {"QELKEY IN (1, 2)", 0, E_FAIL, 99, "", "2"},
        {"QELKEY = 999", 1, E_INVALIDARG, 99, "", "0"},
        {"QELKEY IN (1, 2, 3)", 1, S_OK, 7, "VantrelSys.QEL.DOC.ENG", "3"},
    };
    for (const Case& c : kCases) {
        dragSupported.result = c.allowed;
        LONG effects = 0;
        CComPtr<IDataObject> data;
        EXPECT_EQ(Drag("PARTS", c.where, effects, data), c.hr) << c.allowed;
        EXPECT_EQ(effects, c.effects) << c.allowed;
        EXPECT_EQ(Formats(data), c.formats) << c.allowed;
        EXPECT_EQ(LastArgument(dragSupported), c.argument) << c.allowed;
    }
}

TEST_F(FolderDragDrop, TheDragRefusesMissingPointersAndForeignSources) {
    CVantrelFolder* folder = Folder("PARTS");
    CComPtr<IVantrelSelection> selection = Select("PARTS", "QELKEY = 1");
    // Stays 99 through all the refused calls below; the last line of the test checks that none of
    // them wrote to it.
    LONG effects = 99;
    LONG handle = Handle(NewSource());
    EXPECT_EQ(folder->PutSelectionInDataSource(selection, nullptr, &effects), E_POINTER);
    EXPECT_EQ(folder->PutSelectionInDataSource(selection, &handle, nullptr), E_POINTER);
    EXPECT_EQ(folder->PutSelectionInDataSource(nullptr, &handle, &effects), E_INVALIDARG);
    // Revoking turns the number into one that names nothing, so the next call tests a stale handle
    // with all other arguments valid.
    platform::com::RevokeUnknownHandle(handle);
    EXPECT_EQ(folder->PutSelectionInDataSource(selection, &handle, &effects), E_INVALIDARG)
        << "a handle given up";
    // This handle is registered and valid, but it stands for the folder's class and not for a data
    // source, so a mere check that the handle exists would not be enough.
    LONG folderHandle = 0;
    ASSERT_EQ(folder->get_Class(&folderHandle), S_OK);
    EXPECT_EQ(folder->PutSelectionInDataSource(selection, &folderHandle, &effects), E_INVALIDARG)
        << "a handle of another kind";
    EXPECT_EQ(effects, 99);
}

// Two questions choose the function: own or outside data, and on a record or not.
// "GetDropEffectIntern" goes with the handler "OnDropIntern", and an X in both names marks a drop
// on no record. The function's result counts only if the matching handler exists and its condition
// state permits it, so 0 can come from either side.
TEST_F(FolderDragDrop, TheEffectComesFromTheFunctionForTheKindWhenItsHandlerMayRun) {
    ProbeFunc& onRecord = Function("GetDropEffectIntern", 1);
    ProbeFunc& ownData = Function("GetXDropEffectIntern", 1);
    ProbeFunc& outside = Function("GetXDropEffectExtern", 1);
    const LONG part = RecordId("PARTS", "QELKEY = 1");
    CComPtr<IDataObject> own = OwnData();

    // Ctrl over a record with own data; no handler "OnDropIntern" yet.
    EXPECT_EQ(Effect("PARTS", own, MK_CONTROL, part), 0);
    // The function was asked although no handler exists, and its answer 1 was then discarded. The
    // argument holds the type prefix and a word for the keys: Ctrl gives COPY, Shift MOVE, both
    // LINK, neither DEFAULT.
    EXPECT_EQ(LastArgument(onRecord), "QEL.DOC.ENG COPY");
    Function("OnDropIntern");
    EXPECT_EQ(Effect("PARTS", own, MK_CONTROL, part), 1);
    // A record id the folder does not know makes the drop one on no record.
    EXPECT_EQ(Effect("PARTS", own, MK_SHIFT, 987654), 0);
    // The effect was 0 because "OnXDropIntern" is not registered yet; the argument proves that the
    // function for no record was the one asked.
    EXPECT_EQ(LastArgument(ownData), "QEL.DOC.ENG MOVE");
    EXPECT_EQ(Effect("PARTS", own, MK_SHIFT | MK_CONTROL, -1), 0);
    EXPECT_EQ(LastArgument(ownData), "QEL.DOC.ENG LINK");

    // A handler whose second condition fails allows nothing.
    auto* ownHandler = new ConditionedFunc(m_session->GetInternalFunctions(), "OnXDropIntern", 2);
    // From here a handler for own data on no record exists, so the 0 that follows comes from its
    // condition state and not from its absence.
    ASSERT_EQ(m_session->GetInternalFunctions()->add(ownHandler), 0);
    EXPECT_EQ(Effect("PARTS", own, 0, -1), 0);

    // Outside data; a handler's third condition does not keep it from running.
    auto* handler = new ConditionedFunc(m_session->GetInternalFunctions(), "OnXDropExtern", 4);
    ASSERT_EQ(m_session->GetInternalFunctions()->add(handler), 0);
    struct Case {
        const char* what;
        CComPtr<IDataObject> data;
        const char* argument;
    } const kCases[] = {
        {"one file", Files({"/data/one file.txt"}), "FileName DEFAULT 1  \"/data/one file.txt\""},
        {"three files", Files({"/a", "/b", "/c"}), "FileName DEFAULT 3 "},
        {"two messages", Mail(2, nullptr), "Outlook DEFAULT 2"},
    };
    // The function's result is 1 in all three cases. Its argument gives the kind, the key word and
    // the count; a name is added, in quotes, for a single file but not for three files or for
    // messages.
    for (const Case& c : kCases) {
        EXPECT_EQ(Effect("PARTS", c.data, 0, -1), 1) << c.what;
        EXPECT_EQ(LastArgument(outside), c.argument) << c.what;
    }
    // On a record, a handler whose first condition or rights fail allows nothing.
    ProbeFunc& outsideOnRecord = Function("GetDropEffectExtern", 4);
    // The effect function for this case answers 4, so the expected 0 can only come from this
    // handler's state.
    auto* recordHandler = new ConditionedFunc(m_session->GetInternalFunctions(), "OnDropExtern", 1);
    ASSERT_EQ(m_session->GetInternalFunctions()->add(recordHandler), 0);
    EXPECT_EQ(Effect("PARTS", Files({"/a"}), 0, part), 0);
    EXPECT_EQ(LastArgument(outsideOnRecord), "FileName DEFAULT 1  \"/a\"");

    // Data of no known kind asks nobody; a message whose class cannot be read is no mail.
    const std::size_t calls = outside.seen.size();
    // The call count taken just before shows that the function was not asked, which an effect of 0
    // alone would not prove.
    EXPECT_EQ(Effect("PARTS", DataOf(NewSource()), 0, -1), 0);
    EXPECT_EQ(Effect("PARTS", Mail(2, nullptr, CLSID_NULL), 0, -1), 0);
    EXPECT_EQ(outside.seen.size(), calls);
    // Handles that name no data object.
    LONG folderHandle = 0;
    ASSERT_EQ(Folder("PARTS")->get_Class(&folderHandle), S_OK);
    // Zero, a handle of another kind and a number the test never obtained are refused alike.
    // Unlike the drag, which leaves its effects alone on failure, this call sets the effect to 0.
    for (const LONG handle : {LONG{0}, folderHandle, LONG{0x7FFFFFF0}}) {
        LONG effect = 99;
        EXPECT_EQ(Folder("PARTS")->GetDropEffect(nullptr, 0, handle, -1, &effect), E_INVALIDARG);
        EXPECT_EQ(effect, 0);
    }
    // The handle is 0 as well, so this also fixes the order of the checks: the missing output
    // pointer is reported before the bad handle.
    EXPECT_EQ(Folder("PARTS")->GetDropEffect(nullptr, 0, 0, -1, nullptr), E_POINTER);
}

TEST_F(FolderDragDrop, DropsHandTheirDataToTheHandler) {
    ProbeFunc& own = Function("OnXDropIntern");
    ProbeFunc& ownOnRecord = Function("OnDropIntern");
    ProbeFunc& outside = Function("OnXDropExtern");
    // Holds a plain address without a reference; it is only compared with the folder's own address
    // later.
    IVantrelFolder* seenFolder = nullptr;
    long draggedCount = -1;
    // Runs inside DoDrop, the only time at which the named selection can be seen. The count starts
    // at -1, so a body that did not run cannot pass for an empty selection.
    own.body = [&](ProbeFunc&, VTL_DB_WD* context, const char*, const char*) {
        seenFolder = context->getIFolder();
        draggedCount = m_session->GetNamedSelectionRegistry()->GetCount("DRAGSOURCE");
        return 0;
    };
    const LONG part = RecordId("PARTS", "QELKEY = 2");

    EXPECT_EQ(Drop("PARTS", OwnData(), DROPEFFECT_COPY, -1), S_OK);
    // The third word is the name under which the handler finds the dropped records in the
    // session's registry.
    EXPECT_EQ(LastArgument(own), "QEL.DOC.ENG COPY DRAGSOURCE");
    EXPECT_EQ(seenFolder, static_cast<IVantrelFolder*>(Folder("PARTS")));
    // During the handler the dropped selection is the named selection; afterwards it is gone.
    EXPECT_EQ(draggedCount, 3);
    EXPECT_EQ(m_session->GetNamedSelectionRegistry()->Find("DRAGSOURCE"), nullptr);
    EXPECT_EQ(Drop("PARTS", OwnData(), DROPEFFECT_LINK, part), S_OK);
    EXPECT_EQ(LastArgument(ownOnRecord), "QEL.DOC.ENG LINK DRAGSOURCE");

    // The argument is the effect word, the kind and then the names, each with a space before it,
    // hence the two spaces after FileName. With effect 0 the word is empty and the text starts
    // with a space. A name goes in double quotes, or in single quotes if it holds a double quote;
    // one with both kinds is left out and the others still arrive. Unrecognised data reaches the
    // handler here, though GetDropEffect asks no function about it.
    struct Case {
        const char* what;
        CComPtr<IDataObject> data;
        LONG effect;
        std::string argument;
    } const kCases[] = {
        {"a file without effect", Files({"/x/a.txt"}), 0, " FileName  \"/x/a.txt\""},
        {"two files moved", Files({"/x/a", "/y/b c"}), DROPEFFECT_MOVE,
         "MOVE FileName  \"/x/a\" \"/y/b c\""},
        {"nothing recognised", DataOf(NewSource()), DROPEFFECT_COPY, "COPY FileName "},
        {"names with either kind of quote", Files({"/x/a\"b", "/x/it's", "/x/ok"}), DROPEFFECT_COPY,
         "COPY FileName  '/x/a\"b' \"/x/it's\" \"/x/ok\""},
        {"a name with both kinds of quote", Files({"/x/a\"b'c", "/x/ok"}), DROPEFFECT_COPY,
         "COPY FileName  \"/x/ok\""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Drop("PARTS", c.data, c.effect, -1), S_OK) << c.what;
        EXPECT_EQ(LastArgument(outside), c.argument) << c.what;
    }
    // The list is compared as a whole, so the names that could be quoted must not have logged
    // anything under this number.
    EXPECT_EQ(testsupport::LogMessages(2170),
              (std::vector<std::string>{
                  "Dropped file left out, its name holds both kinds of quote: /x/a\"b'c"}));
}

TEST_F(FolderDragDrop, ADropGivesUpTheDataObjectsHandleOnEveryPath) {
    ProbeFunc& own = Function("OnXDropIntern");
    Function("OnXDropExtern");
    CComPtr<IDataSource> badOwn = NewSource();
    // These bytes are a snapshot that cannot be read. They are stored under the own-data format,
    // so the drop takes them for own data and fails; as unrecognised data they would go to the
    // outside handler and succeed.
    HGLOBAL garbage = GlobalAlloc(GHND, 6);
    std::memcpy(GlobalLock(garbage), "\x01\0\0\0\xFF\xFF", 6);
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    // TRUE hands the memory to the stream, which frees it on its last release, so the test must
    // not free it.
    ASSERT_EQ(CreateStreamOnHGlobal(garbage, TRUE, &medium.pstm), S_OK);
    ASSERT_EQ(badOwn->CacheData(
                  static_cast<CLIPFORMAT>(RegisterClipboardFormat("VantrelSys.QEL.DOC.ENG")),
                  &medium, nullptr),
              S_OK);
    CComPtr<IDataSource> sourceOnly = NewSource();
    struct Case {
        const char* what;
        CComPtr<IUnknown> object;
        LONG recordId;
        HRESULT hr;
    } const kCases[] = {
        {"files", CComPtr<IUnknown>(Files({"/a"})), -1, S_OK},
        {"own data", CComPtr<IUnknown>(OwnData()), -1, S_OK},
        {"own data that cannot be read", CComPtr<IUnknown>(badOwn), -1, E_FAIL},
        {"a record the folder does not know", CComPtr<IUnknown>(Files({"/a"})), 987654, E_FAIL},
    };
    for (const Case& c : kCases) {
        // Counted before the handle is made. An equal count after the drop shows that neither the
        // handle nor the drop still holds a reference to the object.
        const ULONG before = References(c.object);
        const LONG handle = Handle(c.object);
        // DoDrop is stricter than GetDropEffect: a record id the folder does not know fails the
        // drop here, while there it counts as no record.
        EXPECT_EQ(Folder("PARTS")->DoDrop(nullptr, DROPEFFECT_COPY, handle, c.recordId), c.hr)
            << c.what;
        // False means the handle was already gone when DoDrop returned, on the failing paths too.
        EXPECT_FALSE(platform::com::RevokeUnknownHandle(handle)) << c.what;
        EXPECT_EQ(References(c.object), before) << c.what;
    }
    EXPECT_EQ(own.seen.size(), 1u) << "no handler for data that cannot be read";
    EXPECT_EQ(Folder("PARTS")->DoDrop(nullptr, DROPEFFECT_COPY, 0, -1), E_INVALIDARG);
}

// The temporary folder is named as the system names it (code page 1252, in any case) and found on
// disk as every name: the message is saved there and handed to the handler. A drop whose message
// cannot be saved answers the failure and calls no handler. Each folder keeps its sentinel.
TEST_F(FolderDragDrop, ADroppedMessageIsSavedInAFolderOfAnyNameOrTheDropFails) {
    ProbeFunc& handler = Function("OnXDropExtern");
    // The expected content of the saved file, compared byte for byte below.
    const std::vector<unsigned char> image =
        platform::com::MinimalCompoundFile(dragdroptest::kMailMessageClass);
    struct Case {
        const char* folder; // on disk (UTF-8), with a sentinel; null: none
        const char* tmpdir; // TMPDIR
        HRESULT want;
    };
    // The first name is split into several literals because a hex escape takes in every hex digit
    // that follows; without the breaks, the "f" and "b" would become part of the escapes. In the
    // second case the variable differs from the directory only in case, and in the third no
    // directory exists.
    const Case kCases[] = {
        {"Pr\xC3\xBC"
         "f/\xC3\x9C"
         "bung Demo",
         "Pr\xC3\xBC"
         "f/\xC3\x9C"
         "bung Demo",
         S_OK},
        {"mixed", "MIXED", S_OK},
        {nullptr, "missing", STG_E_WRITEFAULT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tmpdir);
        if (c.folder != nullptr) {
            std::filesystem::create_directories(c.folder);
            testsupport::WriteFile(std::string(c.folder) + "/sentinel.msg", "keep");
        }
        // Declared inside the loop, so the setting belongs to one case.
        const testsupport::ScopedVariable tmpdir("TMPDIR", c.tmpdir);
        // Calls from the case before must not count, since exactly one call, or none, is expected
        // below.
        handler.seen.clear();
        const LONG data = Handle(Mail(1, nullptr));
        EXPECT_EQ(Folder("PARTS")->DoDrop(nullptr, DROPEFFECT_COPY, data, -1), c.want);
        if (c.folder == nullptr) {
            EXPECT_TRUE(handler.seen.empty()) << "no handler without a saved message";
            continue;
        }
        std::vector<std::string> messages;
        // The test does not know the name the message is saved under, so it collects everything
        // but the sentinel and then insists on exactly one file.
        for (const auto& entry : std::filesystem::directory_iterator(c.folder))
            if (entry.path().filename() != "sentinel.msg")
                messages.push_back(entry.path().string());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(messages[0]), std::string(image.begin(), image.end()));
        EXPECT_EQ(testsupport::ReadFile(std::string(c.folder) + "/sentinel.msg"), "keep");
        ASSERT_EQ(handler.seen.size(), 1u);
        // The path after the opening quote is not compared, because the file name is chosen during
        // the drop.
        EXPECT_NE(handler.seen[0].argument.find("COPY Outlook  \""), std::string::npos)
            << handler.seen[0].argument;
    }
}

TEST_F(FolderDragDrop, ASnapshotRebuildsTheSelectionInAnotherSelectionOfTheSession) {
    CComPtr<IVantrelSelection> dragged = Select("DEMO_DOCUMENT", "QELKEY < 4");
    // Sorting by title gives the entries sort values, so the comparison below covers more than
    // record ids.
    ASSERT_EQ(dragged->SetSortFields(CComBSTR(u"TITLE"), CComBSTR(u"DESC")), S_OK);
    ASSERT_EQ(dragged->DoUpdate(), S_OK);
    COleSelectionList list;
    ASSERT_EQ(dragged->Serialize(list.Handle()), S_OK);
    ASSERT_EQ(list.m_objects.size(), 1u);

    // Starts on another folder on purpose: the rebuild has to replace PARTS with the folder named
    // in the snapshot, and with the session's own folder object, not a second one.
    CComPtr<IVantrelSelection> rebuilt = Select("PARTS");
    ASSERT_EQ(rebuilt->DeSerialize(list.Handle()), S_OK);
    EXPECT_TRUE(list.m_objects.empty()) << "the snapshot was taken from the list";
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(rebuilt->get_Folder(&folder), S_OK);
    EXPECT_EQ(folder.p, static_cast<IVantrelFolder*>(Folder("DEMO_DOCUMENT")));
    // The criteria, sort text and entries are read through the class, so both interface pointers
    // are cast to it.
    auto* from = static_cast<CVantrelSelection*>(dragged.p);
    auto* to = static_cast<CVantrelSelection*>(rebuilt.p);
    EXPECT_EQ(to->GetCriteria(), from->GetCriteria());
    EXPECT_EQ(to->GetSortText(), from->GetSortText());
    // Ids and sort values are joined in list order, so a rebuilt selection with the right records
    // in the wrong order fails too.
    std::string fromEntries;
    for (const CVantrelSelection::Entry& e : from->GetEntries())
        fromEntries += std::to_string(e.recId) + "=" + e.sortValue + ";";
    std::string toEntries;
    for (const CVantrelSelection::Entry& e : to->GetEntries())
        toEntries += std::to_string(e.recId) + "=" + e.sortValue + ";";
    EXPECT_EQ(toEntries, fromEntries);
    // Without this check, two selections with no entries or with empty sort values would compare
    // as equal and pass.
    EXPECT_NE(fromEntries.find("=valve;"), std::string::npos) << fromEntries;
    LONG count = 0;
    EXPECT_EQ(rebuilt->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);

    // An empty list, and a snapshot of a folder the session cannot open.
    EXPECT_EQ(rebuilt->DeSerialize(list.Handle()), E_FAIL);
    // The list was emptied by the successful rebuild, so a new snapshot is added by hand with just
    // a folder name that does not exist.
    list.m_objects.push_back(std::make_unique<COleSelection>());
    list.m_objects.back()->m_folderName = "NO_SUCH_FOLDER";
    EXPECT_EQ(rebuilt->DeSerialize(list.Handle()), E_FAIL);
    CComPtr<IVantrelFolder> none;
    // Having no folder is a valid answer: the call returns S_OK and a null pointer, not an error.
    EXPECT_EQ(rebuilt->get_Folder(&none), S_OK);
    EXPECT_EQ(none, nullptr) << "a failed rebuild leaves the selection without folder";
}

} // namespace
