// A client view whose focus is a real selection of the folder, on both personalities: the field
// check and the field update work on the selection's first record, and the script context takes
// that record, its folder and entity type.
#include "base/kernel_rights.h"
#include "dataobjects/selection_test_support.h"
#include "interfaces/record_buffer_interface.h"
#include "script/vtl_db_wd.h"
#include "support/view_double.h"

namespace {

using selectiontest::SelectionOnDatabase;

class SelectionView : public testsupport::ViewDouble {
public:
    HRESULT get_Focus(IViewBase*, IVantrelSelection** out) override {
        *out = focus;
        // The caller receives a reference of its own. Without a focus it gets null and still S_OK.
        if (focus != nullptr)
            focus->AddRef();
        return S_OK;
    }
    // Focus and selected records are one and the same here, so a test holds whichever of the two
    // the folder asks for.
    HRESULT get_Selected(IViewBase* view, IVantrelSelection** out) override {
        return get_Focus(view, out);
    }
    CComPtr<IVantrelSelection> focus;
};

class FolderFocusSelection : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogInAsAnnaOfTech();
    }
    // The view's focus: the documents matching the criteria.
    void Focus(const char16_t* criteria) {
        m_view.focus = NewSelection();
        // The order matters: the criteria are added first, and DoUpdate then applies them.
        ASSERT_EQ(m_view.focus->And(CComBSTR(criteria)), S_OK);
        ASSERT_EQ(m_view.focus->DoUpdate(), S_OK);
    }
    std::string StoredTitle(int key) {
        // Reads the table over the administrator's connection, past the folder and its cache, so
        // it shows what was really stored.
        _RecordsetPtr rows = Admin()->Execute(
            logintest::B("SELECT TITLE FROM DEMO_DOCUMENT WHERE QELKEY=" + std::to_string(key)),
            nullptr, adCmdText);
        CComVariant title = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
        title.ChangeType(VT_BSTR);
        return CComBSTR(title.bstrVal).ToAnsi();
    }
    SelectionView m_view;
};

TEST_P(FolderFocusSelection, FieldUpdateWritesTheFirstFocusedRecord) {
    // Two records match, so the checks below can tell a write to the first from a write to both.
    Focus(u"TITLE IN ('t3', 't5')");
    VARIANT_BOOL updateable = 7;
    EXPECT_EQ(Folder()->IsFieldUpdateable(&m_view, CComBSTR(u"TITLE"), &updateable), S_OK);
    // Asks just that an answer was written; 7 is neither of the two VARIANT_BOOL values.
    EXPECT_NE(updateable, 7);
    {
        // Lives for this block alone, so the update runs under it and the reads after it do not.
        const KernelRights rights(m_session->GetKernelRightsCounter());
        EXPECT_EQ(Folder()->UpdateField(&m_view, CComBSTR(u"TITLE"), CComVariant(u"t3 new")), S_OK);
    }
    EXPECT_EQ(StoredTitle(3), "t3 new");
    EXPECT_EQ(StoredTitle(5), "t5");
    // The refreshed cache hands out the written record.
    CComPtr<IRecordBuffer> record;
    ASSERT_EQ(m_view.focus->GetRecordAt(0, &record), S_OK);
    CComVariant title;
    ASSERT_EQ(record->GetValue(CComVariant(u"TITLE"), &title), S_OK);
    EXPECT_EQ(CComBSTR(title.bstrVal).ToAnsi(), "t3 new");

    // A focus that exists but holds no record fails both calls.
    Focus(u"TITLE = 'none'");
    EXPECT_EQ(Folder()->IsFieldUpdateable(&m_view, CComBSTR(u"TITLE"), &updateable), E_FAIL);
    EXPECT_EQ(Folder()->UpdateField(&m_view, CComBSTR(u"TITLE"), CComVariant(u"x")), E_FAIL);
}

TEST_P(FolderFocusSelection, ScriptContextTakesTheFirstFocusedRecord) {
    Focus(u"TITLE IN ('t5', 't7')");
    VTL_DB_WD context;
    CVantrelFolder::SetupScriptContext(&m_view, Folder(), &context);
    ASSERT_NE(context.getIRecordBuffer(), nullptr);
    CComVariant title;
    ASSERT_EQ(context.getIRecordBuffer()->GetValue(CComVariant(u"TITLE"), &title), S_OK);
    EXPECT_EQ(CComBSTR(title.bstrVal).ToAnsi(), "t5");
    EXPECT_STREQ(context.getFolderName(), "DEMO_DOCUMENT");
    // The same pointer, so the context refers to the view's own selection and not to another one
    // with equal content.
    EXPECT_EQ(context.getISelection(), m_view.focus.p);
}

// Runs both tests once per personality, with the flag off and on.
INSTANTIATE_TEST_SUITE_P(Personalities, FolderFocusSelection, testing::Values(false, true),
                         selectiontest::PersonalityName);

} // namespace
