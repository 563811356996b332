/*
 * Checks how a folder decides whether a field of the focused record may be edited, and what an
 * update of that field does. The fixture wires a view double to a selection double that hands out
 * one record double, and registers two script functions for the field NAME whose integer results
 * steer the folder. A test sets those results, the rights or the answer of the write, calls the
 * folder, and reads back the recorded arguments, writes and dropped cache ids.
 */
#include "dataobjects/folder_test_support.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "platform/com/code_page.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "support/selection_double.h"
#include "support/view_double.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using foldertest::FolderOnDatabase;

// A script function of the session whose result the test sets; it records its arguments.
class ScriptResult : public CPublicFuncVTL {
public:
    ScriptResult(CPublicFuncList* list, const char* name) : CPublicFuncVTL(list, name, 0) {}
    int Execute(VTL_DB_WD*, const char* argument, const char*) override {
        // A null argument is recorded as (none), which keeps it apart from an empty text.
        arguments.push_back(argument ? argument : "(none)");
        return result;
    }
    int result = 0;
    std::vector<std::string> arguments;
};

// The folder a record names: it records the ids whose cache entries are dropped.
class CacheFolder : public testsupport::FolderDouble {
public:
    HRESULT InvalidateCacheAtRecId(IViewBase*, LONG id) override {
        invalidated.push_back(id);
        return S_OK;
    }
    std::vector<LONG> invalidated;
};

// The focused record: its rights, its writes and what they answer.
class EditedRecord : public testsupport::RecordDouble {
public:
    explicit EditedRecord(IVantrelFolder& folder) : RecordDouble(folder, "", "") {}
    HRESULT SetValue(VARIANT item, VARIANT value) override {
        // The conversions work on copies, so the caller's variants keep their types and the
        // recorded line has one text form.
        CComVariant name(item), text(value);
        name.ChangeType(VT_BSTR);
        text.ChangeType(VT_BSTR);
        writes.push_back("set " + CComBSTR(name.bstrVal).ToAnsi() + "=" +
                         CComBSTR(text.bstrVal).ToAnsi());
        return S_OK;
    }
    HRESULT Update() override {
        writes.push_back("update");
        return updateResult;
    }
    HRESULT get_ElementRights(LONG* rights) override {
        *rights = elementRights;
        return S_OK;
    }
    LONG elementRights = 0;
    HRESULT updateResult = S_OK;
    std::vector<std::string> writes;
};

class FocusSelection : public testsupport::SelectionDouble {
public:
    HRESULT get_Count(LONG* count) override {
        *count = record ? 1 : 0;
        return S_OK;
    }
    HRESULT GetRecId(LONG, LONG* id) override {
        *id = 4711;
        return S_OK;
    }
    HRESULT GetRecordAt(LONG, IRecordBuffer** out) override {
        *out = record;
        // The caller gets a reference of its own. With no record set this would dereference null,
        // so get_Count, which then answers 0, has to be asked first.
        record->AddRef();
        return S_OK;
    }
    IRecordBuffer* record = nullptr;
};

class FocusView : public testsupport::ViewDouble {
public:
    HRESULT get_Focus(IViewBase* view, IVantrelSelection** out) override {
        // Answers only when the view is handed itself, which proves that the folder passes the
        // view on.
        if (view != this)
            return E_INVALIDARG;
        *out = &focus;
        return S_OK;
    }
    FocusSelection focus;
};

class FolderFieldUpdateTest : public FolderOnDatabase {
protected:
    void SetUp() override {
        FolderOnDatabase::SetUp();
        new CObjectModel(m_session.p); // the session owns it
        m_folder = Folder(u"DOCS");
        ASSERT_TRUE(m_folder->IsReady());
        m_view.focus.record = &m_record;
        // The loop runs over the addresses of the two members, so the address tells which name to
        // use. The names end in the field, which is why NAME has script functions and PRICE has
        // none.
        for (ScriptResult** function : {&m_before, &m_on}) {
            const char* name = function == &m_before ? "PreUpdateField_NAME" : "OnUpdateField_NAME";
            *function = new ScriptResult(m_session->GetInternalFunctions(), name);
            ASSERT_EQ(m_session->GetInternalFunctions()->add(*function), 0);
        }
    }

    CComPtr<CVantrelFolder> m_folder;
    // Has to stand before m_record, whose initializer takes a reference to it. It is not m_folder:
    // the dropped cache entry is looked for at the record's own folder.
    CacheFolder m_recordFolder;
    EditedRecord m_record{m_recordFolder};
    FocusView m_view;
    ScriptResult* m_before = nullptr; // owned by the session's function list
    ScriptResult* m_on = nullptr;
};

TEST_F(FolderFieldUpdateTest, TheFieldIsUpdateableAsTheScriptOrElseTheWriteRightSays) {
    struct Case {
        const char16_t* field; // NAME has the script function, PRICE none
        int result;
        LONG rights;
        VARIANT_BOOL want;
    };
    // Without a script function the bit 2 of the rights decides, so 1 | 4 is refused. With one,
    // the rights do not count: 0 refuses despite the right, and the other results, -1 among them,
    // allow the change with no rights at all.
    const Case kCases[] = {
        {u"PRICE", 0, 2, VARIANT_TRUE}, {u"PRICE", 0, 1 | 4, VARIANT_FALSE},
        {u"NAME", 0, 2, VARIANT_FALSE}, {u"NAME", 1, 0, VARIANT_TRUE},
        {u"NAME", 2, 0, VARIANT_TRUE},  {u"NAME", 3, 0, VARIANT_TRUE},
        {u"NAME", 4, 0, VARIANT_TRUE},  {u"NAME", -1, 0, VARIANT_TRUE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.field) + " " + std::to_string(c.result));
        m_before->result = c.result;
        m_record.elementRights = c.rights;
        // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an output left unwritten is noticed;
        // the failing calls below rely on the same value.
        VARIANT_BOOL updateable = 7;
        EXPECT_EQ(m_folder->IsFieldUpdateable(&m_view, CComBSTR(c.field), &updateable), S_OK);
        EXPECT_EQ(updateable, c.want);
    }
    // Six of the eight cases use NAME, and the function is called once in each, with a null
    // argument.
    EXPECT_EQ(m_before->arguments, std::vector<std::string>(6, "(none)"));
    EXPECT_TRUE(m_record.writes.empty());

    VARIANT_BOOL updateable = 7;
    EXPECT_EQ(m_folder->IsFieldUpdateable(&m_view, CComBSTR(u"NAME"), nullptr), E_POINTER);
    EXPECT_EQ(m_folder->IsFieldUpdateable(nullptr, CComBSTR(u"NAME"), &updateable), E_INVALIDARG);
    m_view.focus.record = nullptr;
    EXPECT_EQ(m_folder->IsFieldUpdateable(&m_view, CComBSTR(u"NAME"), &updateable), E_FAIL);
    EXPECT_EQ(updateable, 7);
}

TEST_F(FolderFieldUpdateTest, TheScriptResultDecidesWhatTheUpdateDoes) {
    struct Case {
        const char16_t* field; // NAME has the script function, PRICE none
        int result;
        HRESULT want;
        std::vector<std::string> writes;
        bool refreshed;
    };
    const std::vector<std::string> setAndWrite = {"set NAME=new", "update"};
    // The result 0 does the same as having no function: set, write, refresh. 1 ends in success
    // with nothing done, 2 writes without setting the value, 4 just refreshes, and 3 and -1 fail
    // the call.
    const Case kCases[] = {
        {u"PRICE", 0, S_OK, {"set PRICE=new", "update"}, true},
        {u"NAME", 0, S_OK, setAndWrite, true},
        {u"NAME", 1, S_OK, {}, false},
        {u"NAME", 2, S_OK, {"update"}, true},
        {u"NAME", 3, E_FAIL, {}, false},
        {u"NAME", 4, S_OK, {}, true},
        {u"NAME", -1, E_FAIL, {}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.field) + " " + std::to_string(c.result));
        m_on->result = c.result;
        m_record.writes.clear();
        m_recordFolder.invalidated.clear();
        EXPECT_EQ(m_folder->UpdateField(&m_view, CComBSTR(c.field), CComVariant(u"new")), c.want);
        EXPECT_EQ(m_record.writes, c.writes);
        EXPECT_EQ(m_recordFolder.invalidated,
                  c.refreshed ? std::vector<LONG>{4711} : std::vector<LONG>{});
    }
    EXPECT_EQ(m_on->arguments, std::vector<std::string>(6, "new"));

    // A write that fails ends the call with its result and refreshes nothing.
    m_on->result = 0;
    m_record.updateResult = E_ACCESSDENIED;
    m_recordFolder.invalidated.clear();
    EXPECT_EQ(m_folder->UpdateField(&m_view, CComBSTR(u"NAME"), CComVariant(u"new")),
              E_ACCESSDENIED);
    EXPECT_TRUE(m_recordFolder.invalidated.empty());

    EXPECT_EQ(m_folder->UpdateField(nullptr, CComBSTR(u"NAME"), CComVariant(1L)), E_INVALIDARG);
    m_view.focus.record = nullptr;
    EXPECT_EQ(m_folder->UpdateField(&m_view, CComBSTR(u"NAME"), CComVariant(1L)), E_FAIL);
}

} // namespace
