// The session's normal substitution list over any text, for the calls that reach beyond the
// current record: link types, the view-parent calls, the path search, the highest key and the
// replication calls. A database of its own holds a document folder with FILE_NAME (its documents
// of the demo document type, one with a quote in its name), element links in XREF_ELEMENT,
// relationship types and a site tree; the context is the record of a document, in a chain of
// three client views (their parents in a line or in a cycle, picked by the first byte) or without
// a view, where the client's parent and root records stand in. Nothing may be read past the text,
// and nothing may run away. Texts naming the stored-procedure call are left out (it runs its
// argument on the database).
#include "dataobjects/named_record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "fuzz_session.h"
#include "fuzz_support.h"
#include "interfaces/record_buffer_interface.h"
#include "script/subst_func_list.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/client_view.h"
#include "types/object_model.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using testsupport::ClientView;
using testsupport::RecordListSelection;

// The logged-in session, the records of two documents and the three views; made once per process.
struct Setting {
    CVANTRELUser* session = nullptr;
    IRecordBuffer* own = nullptr;
    IRecordBuffer* other = nullptr;
    RecordListSelection* ownFocus = nullptr;
    RecordListSelection* parentFocus = nullptr;
    RecordListSelection* emptyFocus = nullptr;
    ClientView* own_view = nullptr;
    ClientView* parent_view = nullptr;
    ClientView* root_view = nullptr;
};

Setting& TheSetting() {
    static Setting setting = [] {
        fuzzsupport::EnterWorkDirectory();
        Setting made;
        made.session = fuzzsupport::LoginOnDemoDatabase({
            "CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, IDENT varchar(10), "
            "KEY10 varchar(10), FILE_NAME varchar(80), FILE_TYPE varchar(20), "
            "SHORT_DESC varchar(40), FILE_LINKNAME varchar(80), ENTITY_TYPE varchar(40))",
            "INSERT INTO DOCS VALUES (1, 'A1', 'AB001', 'pump', 'DEMODOC', 'Pump', NULL, "
            "'DEMO.DRAWING')",
            "INSERT INTO DOCS VALUES (2, 'B2', 'AB010', 'O''Neil', 'DEMODOC', 'Quote', NULL, "
            "'DEMO.ITEM')",
            "INSERT INTO DOCS VALUES (3, 'C3', 'X''Y''1', 'pump', NULL, NULL, 'other', "
            "'DEMO.DRAWING')",
            "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
            "POSITION, NUMBER1) VALUES (1, 1, 2, 'R.DRAWINGS', '10', 1)",
            "INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY) VALUES "
            "('R.ITEMS', 'DEMO.ITEM', 'DEMO.ITEM')",
            "INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY) VALUES "
            "('R.DRAWINGS', 'DEMO.DRAWING', 'DEMO.DRAWING')",
            "INSERT INTO LOCATION VALUES (601, 'HOME', NULL)",
            "INSERT INTO LOCATION VALUES (602, 'SITEB', 'HOME')",
            "INSERT INTO LOCATION VALUES (603, 'SITEC', 'SITEB')",
            "INSERT INTO LOCATION VALUES (604, 'LOOP', 'LOOP')",
        });
        made.session->GetEnvironment().put("LOCATION=SITEB");
        CObjectModel* model = made.session->GetObjectModel();
        if (model == nullptr ||
            !model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "DOCS", 0))
            std::abort();
        made.own = fuzzsupport::FirstRecord(made.session, "DOCS", "QELKEY = 1");
        made.other = fuzzsupport::FirstRecord(made.session, "DOCS", "QELKEY = 2");
        made.ownFocus = new RecordListSelection({made.own});
        made.parentFocus = new RecordListSelection({made.other, made.own});
        made.emptyFocus = new RecordListSelection();
        made.own_view = new ClientView("Own", made.ownFocus, nullptr);
        made.parent_view = new ClientView("Parent", made.parentFocus, nullptr);
        made.root_view = new ClientView("Root", made.emptyFocus, nullptr);
        NamedRecordBuffer* named = made.session->GetNamedRecordBuffers();
        IVantrelFolder* docs = made.session->GetFolderByName("DOCS");
        for (const char* name : {"__GuiViewParent__", "__GuiViewRoot__"})
            if (named->RecordBuffer_Create(docs, name) != 0)
                std::abort();
        made.session->SetParentRecord(made.other);
        made.session->SetRootRecord(made.own);
        return made;
    }();
    return setting;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheSetting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setting& setting = TheSetting();
    if (size == 0)
        return 0;
    // The list reads NUL-terminated texts: a NUL inside the bytes ends it.
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const std::string text(bytes, strnlen(bytes, size - 1));
    if (fuzzsupport::ContainsFolded(text, "yrqsfkt"))
        return 0;
    // The views' parents: in a line, in a cycle, or none asked (no view in the context).
    const int shape = data[0] % 3;
    setting.own_view->SetParent(setting.parent_view);
    setting.parent_view->SetParent(setting.root_view);
    setting.root_view->SetParent(shape == 1 ? setting.parent_view : nullptr);
    VTL_DB_WD context;
    context.setCU(setting.session);
    context.setIRecordBuffer(setting.own);
    if (shape != 2)
        context.setIView(setting.own_view);
    setting.session->GetSubstFuncListNormal().Substitute(&context, text.c_str());
    return 0;
}
