// Every method of a folder's interface, in interface order, called on a folder of a logged-in
// session: each one either does its work or is one of those the folder does not offer yet.
#include "dataobjects/vantrel_folder.h"

#include "dataobjects/folder_com_fixture.h"
#include "dataobjects/record_buffer.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/code_page.h"
#include "support/client_view.h"
#include "types/menu_interface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testsupport::ClientView;
using testsupport::RecordListSelection;

// The CComBSTR is a temporary that lives until the end of the full expression, so the text stays
// valid for the call it is passed to and must not be kept beyond it.
CComBSTR B(const char* text) {
    return CComBSTR(std::string_view(text));
}

// The text of a BSTR the call handed out; it is freed here.
std::string Taken(BSTR& text) {
    // The copy has to be made before the free, since the BSTR's memory is gone afterwards.
    const std::string ansi = platform::com::BstrToAnsi(text);
    SysFreeString(text);
    // Several slots share one BSTR variable; clearing it keeps a later slot from reading or
    // freeing the text a second time.
    text = nullptr;
    return ansi;
}

// The focus of a view: one record with its record id.
class FocusOfOne : public RecordListSelection {
public:
    // The record goes to the base class as a list of one, while its id is kept here and answered
    // by GetRecId.
    FocusOfOne(IRecordBuffer* record, LONG recordId)
        : RecordListSelection({record}), m_recordId(recordId) {}
    // Position 0 is the only valid one. For any other position the call fails and leaves *pRecId
    // untouched.
    HRESULT GetRecId(LONG Pos, LONG* pRecId) override {
        if (Pos != 0)
            return E_INVALIDARG;
        *pRecId = m_recordId;
        return S_OK;
    }

private:
    LONG m_recordId;
};

class FolderComSlotsTest : public foldercom::LoggedInFolder {};

// The setup builds one folder type with a one-item menu, one row, its record and a view focused on
// that record. The table then calls the slots in order on these shared objects. The slots are not
// independent: some checks rely on what earlier slots did, so moving or adding one can change the
// values expected later.
TEST_F(FolderComSlotsTest, EverySlotWorksOrIsNotOfferedYet) {
    AddFolderType("DEMO_DOCUMENT", 1, {{"ENTITY_TYPE", "ET_DOC"}, {"TITLE", "Documents"}},
                  "[MAIN]\nfunc1=___Probe\ninfo1=Probe item\n");
    RebuildObjectModel();
    // The object pointer is kept beside the interface pointer because slot 28 compares it with
    // what FromInterface gets back from the interface.
    CVantrelFolder* object = Folder();
    ASSERT_NE(object, nullptr);
    IVantrelFolder* folder = object;
    // The menu slots 6, 27, 35 and 37 all use this one command number, which stands for the menu's
    // ___Probe item with an empty argument.
    const LONG command = Command("___Probe", "");
    // This row supplies the key 1 that is looked up below.
    Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE) VALUES (1, 'First', 2.5)");
    CComPtr<IRecordBuffer> key;
    ASSERT_EQ(folder->CreateBuffer(&key), S_OK);
    // The key value goes in as the server's own code writes it, without a rights check.
    void* keyObject = nullptr;
    // Asking for IID_NULL yields the implementation object as a plain void pointer. The
    // static_cast below checks nothing, so it is right only while this pointer really is a
    // CRecordBuffer*.
    ASSERT_EQ(key->QueryInterface(IID_NULL, &keyObject), S_OK);
    IWydField* keyField =
        static_cast<CRecordBuffer*>(keyObject)->FindFieldByItem(CComVariant(u"QELKEY"));
    ASSERT_NE(keyField, nullptr);
    // The value 1 equals the QELKEY of the inserted row, so GetRecordByKey finds that row, both
    // below and in slot 22.
    ASSERT_EQ(keyField->put_value(CComVariant(1L)), S_OK);
    CComPtr<IRecordBuffer> record;
    LONG count = 0;
    ASSERT_EQ(folder->GetRecordByKey(key, &record, &count), S_OK);
    ASSERT_NE(record, nullptr);
    LONG recordId = 0;
    // The id is used twice: the focus reports it for position 0, and slot 21 fetches the record by
    // it.
    ASSERT_EQ(record->get_RecID(&recordId), S_OK);
    FocusOfOne focus(record, recordId);
    // The field's own update function takes the change over (1: done).
    foldercom::ProbeFunc& onUpdate =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "OnUpdateField_TITLE", 0, 1);
    // One object serves as both selections of the view. It is declared before the view and so is
    // destroyed after it, which keeps the view's pointers valid.
    ClientView view("DocList", &focus, &focus);

    // The lambdas below capture these three variables by reference and use them as common
    // out-parameters. A check has to read its value before the next slot overwrites it, and a text
    // is released by passing it to Taken.
    BSTR text = nullptr;
    LONG number = 0;
    VARIANT_BOOL truth = VARIANT_FALSE;
    // A slot pairs a call with the result code it must return and an optional check that runs
    // after the call.
    struct Slot {
        int number;
        const char* name;
        std::function<HRESULT()> call;
        HRESULT want;
        std::function<void()> check; // what the answer holds (may be empty)
    };
    // Building the table calls nothing; the lambdas run only in the loop at the end. They capture
    // by reference, so each local they use has to outlive that loop.
    const Slot kSlots[] = {
        {1, "get_Name", [&] { return folder->get_Name(&text); }, S_OK,
         [&] { EXPECT_EQ(Taken(text), "DEMO_DOCUMENT"); }},
        {2, "Substitute", [&] { return folder->Substitute(B("#(DB_GET_NULL_STRING)"), &text); },
         S_OK, [&] { EXPECT_EQ(Taken(text), "ISNULL("); }},
        {3, "CreateSelection",
         [&] {
             CComPtr<IVantrelSelection> selection;
             // The result is held back so that the selection can be examined before the smart
             // pointers release it; the loop compares the code afterwards.
             const HRESULT hr = folder->CreateSelection(&selection);
             CComPtr<IVantrelFolder> owner;
             EXPECT_EQ(selection->get_Folder(&owner), S_OK);
             EXPECT_EQ(owner.p, folder);
             return hr;
         },
         S_OK, nullptr},
        {4, "CreateBuffer",
         [&] {
             CComPtr<IRecordBuffer> buffer;
             const HRESULT hr = folder->CreateBuffer(&buffer);
             EXPECT_NE(buffer, nullptr);
             return hr;
         },
         S_OK, nullptr},
        {5, "GetMenu",
         [&] {
             CComPtr<IMenu> menu;
             const HRESULT hr = folder->GetMenu(&view, B("MAIN"), &menu);
             EXPECT_NE(menu, nullptr);
             return hr;
         },
         S_OK, nullptr},
        {6, "DoMenuCommand", [&] { return folder->DoMenuCommand(&view, nullptr, command); }, S_OK,
         [&] { EXPECT_EQ(m_probe->seen.size(), 1u); }},
        {7, "get_DBTableName", [&] { return folder->get_DBTableName(&text); }, S_OK,
         [&] { EXPECT_EQ(Taken(text), "DEMO_DOCUMENT"); }},
        {8, "get_DBViewName", [&] { return folder->get_DBViewName(&text); }, S_OK,
         [&] { EXPECT_EQ(Taken(text), "DEMO_DOCUMENT"); }},
        {9, "GetFieldLen", [&] { return folder->GetFieldLen(1, &number); }, S_OK,
         [&] { EXPECT_EQ(number, 80); }},
        {10, "GetFieldType",
         [&] {
             // Starting from vtlEmpty makes the comparison fail if the call leaves the type unset.
             // Field 1 is TITLE, as slot 12 shows, and PRICE is field 2.
             FieldTypeEnum type = vtlEmpty;
             const HRESULT hr = folder->GetFieldType(1, &type);
             EXPECT_EQ(type, vtlVarChar);
             return hr;
         },
         S_OK, nullptr},
        {11, "GetFieldDec", [&] { return folder->GetFieldDec(2, &number); }, S_OK,
         [&] { EXPECT_EQ(number, 2); }},
        {12, "GetFieldName", [&] { return folder->GetFieldName(1, &text); }, S_OK,
         [&] { EXPECT_EQ(Taken(text), "TITLE"); }},
        {13, "GetFieldNo", [&] { return folder->GetFieldNo(B("PRICE"), &number); }, S_OK,
         [&] { EXPECT_EQ(number, 2); }},
        {14, "TestKey", [&] { return folder->TestKey(CComVariant(1L), &truth); }, E_NOTIMPL,
         nullptr},
        {15, "IsFieldUpdateable",
         [&] { return folder->IsFieldUpdateable(&view, B("TITLE"), &truth); }, S_OK, nullptr},
        {16, "UpdateField",
         [&] { return folder->UpdateField(&view, B("TITLE"), CComVariant(u"New title")); }, S_OK,
         [&] { EXPECT_EQ(onUpdate.seen.at(0).argument, "New title"); }},
        {17, "get_Configuration",
         [&] {
             // A raw pointer is enough here: the expected answer is E_NOTIMPL, so there is no
             // object to release.
             IInternalConfiguration* configuration = nullptr;
             return folder->get_Configuration(&configuration);
         },
         E_NOTIMPL, nullptr},
        {18, "GetConfiguration",
         [&] {
             CComPtr<IConfigurationComponent> component;
             const HRESULT hr = folder->GetConfiguration(CONFIGTYPE_Root, &component);
             EXPECT_NE(component, nullptr);
             return hr;
         },
         S_OK, nullptr},
        {19, "GetTextListFromID",
         [&] { return folder->GetTextListFromID(B("DTY:X"), &number, &text); }, S_OK,
         [&] { EXPECT_EQ(Taken(text), "") << "no document type carries X"; }},
        {20, "get_EntityType", [&] { return folder->get_EntityType(&text); }, S_OK,
         [&] { EXPECT_EQ(Taken(text), "ET_DOC"); }},
        {21, "GetRecordAtRecId",
         [&] {
             CComPtr<IRecordBuffer> found;
             const HRESULT hr = folder->GetRecordAtRecId(recordId, &found);
             EXPECT_NE(found, nullptr);
             return hr;
         },
         S_OK, nullptr},
        {22, "GetRecordByKey",
         [&] {
             CComPtr<IRecordBuffer> found;
             // Earlier slots leave values in number. With -1 put in first, the expected count of 1
             // can only come from this call.
             number = -1;
             const HRESULT hr = folder->GetRecordByKey(key, &found, &number);
             EXPECT_NE(found, nullptr);
             return hr;
         },
         S_OK, [&] { EXPECT_EQ(number, 1); }},
        {23, "GetNewKey", [&] { return folder->GetNewKey(nullptr, &text); }, S_OK,
         [&] { Taken(text); }},
        {24, "InvalidateCacheAtRecId", [&] { return folder->InvalidateCacheAtRecId(&view, -1); },
         S_OK, nullptr},
        {25, "CallFunction",
         [&] { return folder->CallFunction(&view, B("___Probe"), nullptr, nullptr, &number); },
         S_OK, [&] { EXPECT_EQ(number, 7); }},
        // The condition function is not there: no truth value.
        {26, "CheckCondition", [&] { return folder->CheckCondition(&view, B("X"), &truth); },
         E_FAIL, nullptr},
        {27, "GetChkMenuCommand",
         [&] { return folder->GetChkMenuCommand(&view, nullptr, command, &number); }, S_OK,
         [&] { EXPECT_EQ(number, 1); }},
        {28, "get_Class", [&] { return folder->get_Class(&number); }, S_OK,
         [&] { EXPECT_EQ(CVantrelFolder::FromInterface(folder), object); }},
        {29, "get_User",
         [&] {
             CComPtr<IVantrelUser> user;
             const HRESULT hr = folder->get_User(&user);
             // The session object is itself the user, so its pointer is converted to the same
             // interface before the two addresses are compared.
             EXPECT_EQ(user.p, static_cast<IVantrelUser*>(m_session.p));
             return hr;
         },
         S_OK, nullptr},
        // No data object or data source is registered under the handle 0.
        {30, "GetDropEffect", [&] { return folder->GetDropEffect(&view, 0, 0, 0, &number); },
         E_INVALIDARG, [&] { EXPECT_EQ(number, 0); }},
        {31, "DoDrop", [&] { return folder->DoDrop(&view, 0, 0, 0); }, E_INVALIDARG, nullptr},
        {32, "PutSelectionInDataSource",
         [&] { return folder->PutSelectionInDataSource(&focus, &number, &number); }, E_INVALIDARG,
         nullptr},
        {33, "get_Title", [&] { return folder->get_Title(&text); }, S_OK,
         [&] { EXPECT_EQ(Taken(text), "Documents"); }},
        {34, "CallFunctionRec",
         [&] {
             // The record and the focus take the place of the view here. Calls of the probe add up
             // over the table: slot 6 makes the first, slot 25 the second, this one the third and
             // slot 35 the fourth, hence the 4 expected there.
             return folder->CallFunctionRec(record, &focus, B("___Probe"), nullptr, nullptr,
                                            &number);
         },
         S_OK, [&] { EXPECT_EQ(number, 7); }},
        {35, "DoMenuCommandRec",
         [&] { return folder->DoMenuCommandRec(record, &focus, nullptr, command); }, S_OK,
         [&] { EXPECT_EQ(m_probe->seen.size(), 4u); }},
        {36, "CheckConditionRec",
         [&] { return folder->CheckConditionRec(record, &focus, B("X"), &truth); }, E_FAIL,
         nullptr},
        {37, "GetChkMenuCommandRec",
         [&] { return folder->GetChkMenuCommandRec(record, &focus, nullptr, command, &number); },
         S_OK, [&] { EXPECT_EQ(number, 1); }},
        {38, "GetMenuRec",
         [&] {
             CComPtr<IMenu> menu;
             // The menu is the same MAIN as in slot 5, this time asked for with the record and
             // focus instead of a view.
             const HRESULT hr = folder->GetMenuRec(record, &focus, B("MAIN"), &menu);
             EXPECT_NE(menu, nullptr);
             return hr;
         },
         S_OK, nullptr},
    };
    // Counts along with the table, so that a missing, repeated or misplaced slot number shows up.
    int expected = 1;
    for (const Slot& slot : kSlots) {
        // Adds the slot's number and name to each failure message, including those raised inside
        // the lambdas.
        SCOPED_TRACE(std::to_string(slot.number) + " " + slot.name);
        EXPECT_EQ(slot.number, expected++);
        // The call has to come before the check, which reads what the call left in the shared
        // variables. EXPECT lets the remaining slots run after a failure.
        EXPECT_EQ(slot.call(), slot.want);
        // A nullptr in the table gives an empty std::function, and calling that would throw.
        if (slot.check)
            slot.check();
    }
    // The counter starts at 1 and rises once per slot, so 38 slots leave it at 39; a slot dropped
    // from the end is noticed only here.
    EXPECT_EQ(expected, 39);
    // The focus and the view live on the stack, so a reference still held after the calls would
    // soon point at a destroyed object. Zero shows that whatever was taken was given back.
    EXPECT_EQ(focus.References(), 0);
    EXPECT_EQ(view.References(), 0);
}

} // namespace
