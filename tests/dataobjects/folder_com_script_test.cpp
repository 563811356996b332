// The folder's calls into the script language: menu-command states and their cache, menu
// commands with and without the user's confirmation, menus, function calls and conditions, the
// entity type of staging folders, and a folder whose session has ended.
#include "dataobjects/vantrel_folder.h"

#include "dataobjects/folder_com_fixture.h"
#include "platform/com/code_page.h"
#include "platform/com/message_box.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/client_view.h"
#include "types/menu_interface.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using foldercom::KeyedRecord;
using foldercom::ProbeFunc;
using testsupport::ClientView;
using testsupport::RecordListSelection;

// Widens a narrow literal for the COM calls. The temporary lives until the end of the full
// expression, long enough for the call it is passed to. The text must not be null, so tests that
// want a null BSTR pass nullptr themselves.
CComBSTR B(const char* text) {
    return CComBSTR(std::string_view(text));
}

class FolderComScriptTest : public foldercom::LoggedInFolder {};

// Each case registers a ___Bits command whose argument is the bit mask, so the state that comes
// back shows how the folder translates the mask.
TEST_F(FolderComScriptTest, MenuStatesFollowTheConditionBits) {
    struct Case {
        int bits;
        bool webServer;
        LONG state;
    };
    // The state adds up from two parts: 1 while the command is enabled, and 2 when 0x40 and 0x4
    // are both set. Bit 1 or 2 takes the first part away, and so does 0x4000 in a web session. So
    // 0x44 gives 3, 0x47 gives 2, and 0x4044 gives 2 on the web. -5 has bits 1 and 2 set and 0x4
    // clear, which gives 0.
    const Case kCases[] = {
        {0, false, 1},      {1, false, 0},     {2, false, 0},     {0x44, false, 3},
        {0x40, false, 1},   {0x4, false, 1},   {0x47, false, 2},  {-5, false, 0},
        {0x4000, false, 1}, {0x4000, true, 0}, {0x4044, true, 2}, {0x44, true, 3},
    };
    CComPtr<CVANTRELUser> web = LoggedIn("-web");
    ASSERT_NE(web.p, nullptr);
    // Each session has its own function list, so the web session needs its own ___Bits. m_bits
    // goes on counting the questions of the main session alone, which the checks after the loop
    // rely on.
    auto* webBits = new foldercom::BitsFunc(web->GetInternalFunctions());
    ASSERT_EQ(web->GetInternalFunctions()->add(webBits), 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.webServer ? " web" : ""));
        CVANTRELUser& session = c.webServer ? *web : *m_session;
        CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
        ASSERT_NE(folder, nullptr);
        MenuCommandDesc desc;
        desc.group = "";
        desc.command = "___Bits";
        // The mask travels as decimal text, which ___Bits reads back with atoi: 0x44 is registered
        // as "68".
        const std::string argument = std::to_string(c.bits);
        desc.argument = argument.c_str();
        const LONG id = session.GetMenuCommands()->RegisterCommand(desc, 0);
        // No case expects 99, so a state that was never written shows up as a failure.
        LONG state = 99;
        EXPECT_EQ(folder->GetChkMenuCommand(nullptr, nullptr, id, &state), S_OK);
        EXPECT_EQ(state, c.state);
    }
    // The condition is asked as a menu state, not through the identity folder.
    EXPECT_EQ(m_bits->flags & 0x6000, 0x4000u);
    // A command the table does not hold is disabled, and nobody is asked.
    const int asked = m_bits->asked;
    LONG state = 99;
    EXPECT_EQ(Folder()->GetChkMenuCommand(nullptr, nullptr, 5, &state), S_OK);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(m_bits->asked, asked);
    EXPECT_EQ(Folder()->GetChkMenuCommand(nullptr, nullptr, 5, nullptr), E_POINTER);
    web.Release();
}

TEST_F(FolderComScriptTest, StatesAreCachedPerRecordUntilACallOrMenuDropsThem) {
    CVantrelFolder* folder = Folder();
    // 68 is 0x44, which gives state 3.
    const LONG id = Command("___Bits", "68");
    KeyedRecord record(*folder, 11, "");
    KeyedRecord other(*folder, 12, "");
    KeyedRecord noId(*folder, 0, "");
    // Asks for the state, checks that it is 3 whether cached or not, and returns how often ___Bits
    // has been asked so far. A total that does not grow means that the answer came from the cache.
    const auto state = [&](IRecordBuffer* focused) {
        LONG value = -7;
        EXPECT_EQ(folder->GetChkMenuCommandRec(focused, nullptr, nullptr, id, &value), S_OK);
        EXPECT_EQ(value, 3);
        return m_bits->asked;
    };
    // Command 5 and the menu do not exist, yet both calls must drop the cached states: the drop
    // does not depend on the call finding anything to run or build.
    const std::pair<const char*, std::function<void()>> kDroppers[] = {
        {"CallFunction",
         [&] {
             LONG ret = 0;
             folder->CallFunction(nullptr, B("___Probe"), nullptr, nullptr, &ret);
         }},
        {"DoMenuCommand", [&] { folder->DoMenuCommand(nullptr, nullptr, 5); }},
        {"GetMenu",
         [&] {
             CComPtr<IMenu> menu;
             folder->GetMenu(nullptr, B("NO_SUCH_MENU"), &menu);
         }},
    };
    EXPECT_EQ(state(&record), 1);
    EXPECT_EQ(state(&record), 1); // from the cache
    for (const auto& [name, drop] : kDroppers) {
        SCOPED_TRACE(name);
        const int before = m_bits->asked;
        drop();
        // The first question after the drop reaches ___Bits again, and the second is answered from
        // the refilled cache, so the total grows by exactly one.
        EXPECT_EQ(state(&record), before + 1);
        EXPECT_EQ(state(&record), before + 1);
    }
    // Another record, or one without record id, is asked again; the latter is never cached.
    const int before = m_bits->asked;
    EXPECT_EQ(state(&other), before + 1);
    EXPECT_EQ(state(&noId), before + 2);
    EXPECT_EQ(state(&noId), before + 3);
    // The total stays at before + 3: the state of the other record is still cached after the two
    // questions for the record without an id.
    EXPECT_EQ(state(&other), before + 3);
}

// The confirmation is switched on by the session variable _QEL_TEST_. It appears when 0x800 and
// 0x10 are both set, and only IDOK lets the command run. Either way the call itself answers S_OK.
TEST_F(FolderComScriptTest, MenuCommandsRunInTheViewsContextAfterTheUsersConfirmation) {
    CVantrelFolder* folder = Folder();
    KeyedRecord record(*folder, 11, "");
    RecordListSelection focus({&record});
    RecordListSelection selected({&record});
    ClientView view("DocList", &focus, &selected);
    IRecordBuffer* seenRecord = nullptr;
    IViewBase* seenView = nullptr;
    // Notes what the function finds in its context, so the test can tell that record and view of
    // the client reached it.
    m_probe->body = [&](ProbeFunc&, VTL_DB_WD* context, const char*, const char*) {
        seenRecord = context->getIRecordBuffer();
        seenView = context->getIView();
        return -4; // a failing command is no failure of the call
    };
    const LONG id = Command("___Probe", "arg1");
    struct Case {
        const char* name;
        int testMask;
        std::optional<LONG> answer; // of the confirmation; none: not asked
        bool runs;
    };
    const Case kCases[] = {
        {"no confirmation", 0, std::nullopt, true},
        {"one bit only", 0x800, std::nullopt, true},
        {"confirmed", 0x810, IDOK, true},
        {"cancelled", 0x810, IDCANCEL, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The mask is written in decimal, so 0x810 is set as 2064.
        m_session->GetEnvironment().exec(("_QEL_TEST_=" + std::to_string(c.testMask)).c_str());
        m_client->ClearCalls();
        m_probe->seen.clear();
        seenRecord = nullptr;
        // An answer is scripted only where a box is expected; the count of boxes below then proves
        // whether the user was asked.
        if (c.answer)
            m_client->ScriptNumber("MessageBox", *c.answer);
        EXPECT_EQ(folder->DoMenuCommand(&view, B("ignored"), id), S_OK);
        const auto boxes = m_client->CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes[0].args[0],
                      "Folder:DEMO_DOCUMENT\nGUIView:DocList\nCommand:___Probe(arg1)\ncontinue ?");
            EXPECT_EQ(boxes[0].args[1], m_session->GetProductInfo(0));
            // 33 is MB_OKCANCEL (1) plus MB_ICONQUESTION (32).
            EXPECT_EQ(boxes[0].args[2], "33");
        }
        ASSERT_EQ(m_probe->seen.size(), c.runs ? 1u : 0u);
        if (c.runs) {
            // The argument is the one registered with the command, not the text handed to
            // DoMenuCommand.
            EXPECT_EQ(m_probe->seen[0].argument, "arg1");
            EXPECT_EQ(seenRecord, &record);
            EXPECT_EQ(seenView, &view);
        }
    }
    // The record form; an id the table does not hold runs nothing.
    m_session->GetEnvironment().exec("_QEL_TEST_=0");
    m_probe->seen.clear();
    EXPECT_EQ(folder->DoMenuCommandRec(&record, &selected, nullptr, id), S_OK);
    EXPECT_EQ(seenRecord, &record);
    // The record form has no view to pass on. The pointer still held &view from the last run, so
    // null shows that the probe ran and overwrote it.
    EXPECT_EQ(seenView, nullptr);
    EXPECT_EQ(folder->DoMenuCommand(&view, nullptr, 5), S_OK);
    // Still the one entry of the record form: the unknown id added none.
    EXPECT_EQ(m_probe->seen.size(), 1u);
    // Every reference the calls took on the two selections has been given back.
    EXPECT_EQ(focus.References(), 0);
    EXPECT_EQ(selected.References(), 0);
}

// The HRESULT only says that the call was made. What the function returned goes to ret, negative
// values included, so -3 still comes with S_OK.
TEST_F(FolderComScriptTest, CallFunctionHandsBackTheFunctionsResult) {
    CVantrelFolder* folder = Folder();
    KeyedRecord record(*folder, 11, "");
    RecordListSelection focus({&record});
    // Two separate selections over the same record, so that comparing pointers tells which of them
    // reached the function: the view form passes the selected one, the record form the one it was
    // given.
    RecordListSelection selected({&record});
    ClientView view("DocList", &focus, &selected);
    IVantrelSelection* seenSelection = nullptr;
    m_probe->body = [&](ProbeFunc& probe, VTL_DB_WD* context, const char*, const char*) {
        seenSelection = context->getISelection();
        return probe.result;
    };
    struct Case {
        const char* name;
        std::function<HRESULT(LONG*)> call;
        const char* argument;
        const char* text;
        IVantrelSelection* selection;
    };
    const Case kCases[] = {
        {"view form",
         [&](LONG* ret) { return folder->CallFunction(&view, B("___Probe"), B("a"), B("t"), ret); },
         "a", "t", &selected},
        {"null texts stay null",
         [&](LONG* ret) {
             // The probe notes a null text as "(null)", which keeps it apart from an empty one.
             return folder->CallFunction(nullptr, B("___Probe"), nullptr, nullptr, ret);
         },
         "(null)", "(null)", nullptr},
        {"record form",
         [&](LONG* ret) {
             return folder->CallFunctionRec(&record, &focus, B("___Probe"), B("b"), nullptr, ret);
         },
         "b", "(null)", &focus},
    };
    for (const int result : {7, -3}) {
        m_probe->result = result;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(result));
            m_probe->seen.clear();
            LONG ret = 0;
            EXPECT_EQ(c.call(&ret), S_OK);
            EXPECT_EQ(ret, result);
            ASSERT_EQ(m_probe->seen.size(), 1u);
            EXPECT_EQ(m_probe->seen[0].argument, c.argument);
            EXPECT_EQ(m_probe->seen[0].text, c.text);
            EXPECT_EQ(seenSelection, c.selection);
        }
    }
    // An unknown function answers in ret as the function list does.
    LONG ret = 0;
    EXPECT_EQ(folder->CallFunction(nullptr, B("___NoSuchFunction"), nullptr, nullptr, &ret), S_OK);
    EXPECT_EQ(ret, 99);
    EXPECT_EQ(folder->CallFunction(nullptr, B("___Probe"), nullptr, nullptr, nullptr), E_POINTER);
}

// Each condition runs through the view form and the record form, which must agree. The case name
// is itself the condition text.
TEST_F(FolderComScriptTest, ConditionsAnswerThroughTheConditionFunction) {
    CVantrelFolder* folder = Folder();
    VARIANT_BOOL value = 7;
    // ___ChkCondition answers 1 or 0; a condition that does not compile gives no truth value.
    struct Case {
        const char* name;
        HRESULT hr;
        VARIANT_BOOL value;
    };
    const Case kCases[] = {
        {"1 == 1", S_OK, VARIANT_TRUE},
        {"1 == 2", S_OK, VARIANT_FALSE},
        {"(1 == 1", E_FAIL, 7}, // the value is left alone
    };
    KeyedRecord record(*folder, 11, "");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const bool recordForm : {false, true}) {
            // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so it shows whether the call
            // wrote the value.
            value = 7;
            const HRESULT hr = recordForm
                                   ? folder->CheckConditionRec(&record, nullptr, B(c.name), &value)
                                   : folder->CheckCondition(nullptr, B(c.name), &value);
            EXPECT_EQ(hr, c.hr);
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_EQ(folder->CheckCondition(nullptr, B("1 == 1"), nullptr), E_POINTER);
}

TEST_F(FolderComScriptTest, MenusAreBuiltForTheFoldersType) {
    AddFolderType("DEMO_DOCUMENT", 1, {}, "[MAIN]\nfunc1=___Probe\ninfo1=Probe item\n");
    // The object model is built from the configuration, so this must come after the new type is
    // written and before the folder is fetched.
    RebuildObjectModel();
    CVantrelFolder* folder = Folder();
    KeyedRecord record(*folder, 11, "");
    for (const bool recordForm : {false, true}) {
        SCOPED_TRACE(recordForm ? "record form" : "view form");
        CComPtr<IMenu> menu;
        EXPECT_EQ(recordForm ? folder->GetMenuRec(&record, nullptr, B("MAIN"), &menu)
                             : folder->GetMenu(nullptr, B("MAIN"), &menu),
                  S_OK);
        ASSERT_NE(menu, nullptr);
        CComBSTR text;
        EXPECT_EQ(menu->get_Text(&text), S_OK);
        EXPECT_EQ(text.ToAnsi(), "Probe item");
    }
    // A raw pointer with a made-up value, because a CComPtr would try to release it. The failing
    // call must overwrite it with null, so that a caller never holds a stale menu.
    IMenu* menu = reinterpret_cast<IMenu*>(1);
    EXPECT_EQ(folder->GetMenu(nullptr, B("NO_SUCH_MENU"), &menu), E_FAIL);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(folder->GetMenu(nullptr, nullptr, &menu), E_FAIL);
    EXPECT_EQ(folder->GetMenu(nullptr, B("MAIN"), nullptr), E_POINTER);
}

TEST_F(FolderComScriptTest, AFolderWhoseSessionEndedAnswersEFail) {
    CVantrelFolder* folder = Folder();
    const LONG id = Command("___Probe", "");
    // Cuts the folder off while m_session is still alive. The command was registered beforehand,
    // so the E_FAIL below comes from the folder's state and not from an unknown id.
    folder->ReleaseResources();
    LONG number = 0;
    VARIANT_BOOL truth = VARIANT_FALSE;
    CComPtr<IMenu> menu;
    CComPtr<IVantrelUser> user;
    CComPtr<IConfigurationComponent> component;
    KeyedRecord record(*folder, 11, "");
    EXPECT_EQ(folder->get_User(&user), E_FAIL);
    EXPECT_EQ(folder->GetConfiguration(CONFIGTYPE_Root, &component), E_FAIL);
    EXPECT_EQ(folder->CallFunction(nullptr, B("___Probe"), nullptr, nullptr, &number), E_FAIL);
    EXPECT_EQ(folder->CallFunctionRec(&record, nullptr, B("___Probe"), nullptr, nullptr, &number),
              E_FAIL);
    EXPECT_EQ(folder->CheckCondition(nullptr, B("yes"), &truth), E_FAIL);
    EXPECT_EQ(folder->GetMenu(nullptr, B("MAIN"), &menu), E_FAIL);
    EXPECT_EQ(folder->DoMenuCommand(nullptr, nullptr, id), E_FAIL);
    EXPECT_EQ(folder->GetChkMenuCommandRec(&record, nullptr, nullptr, id, &number), E_FAIL);
    // Neither the function calls nor the menu command got as far as the probe.
    EXPECT_TRUE(m_probe->seen.empty());
}

TEST_F(FolderComScriptTest, TheSessionAnswersThroughTheFolder) {
    CVantrelFolder* folder = Folder();
    IVantrelUser* user = reinterpret_cast<IVantrelUser*>(1);
    ASSERT_EQ(folder->get_User(&user), S_OK);
    EXPECT_EQ(user, static_cast<IVantrelUser*>(m_session.p));
    // get_User hands out a reference, which the raw pointer has to give back by hand.
    user->Release();
    for (const CONFIGTYPE type : {CONFIGTYPE_Root, CONFIGTYPE_ViewDefinition, CONFIGTYPE_None,
                                  static_cast<CONFIGTYPE>(99)}) {
        SCOPED_TRACE(static_cast<int>(type));
        CComPtr<IConfigurationComponent> fromFolder;
        CComPtr<IConfigurationComponent> fromSession;
        // Folder and session are compared with each other and not with fixed results, so the check
        // also holds for types the session refuses, such as 99, which is cast in from outside the
        // listed values.
        EXPECT_EQ(folder->GetConfiguration(type, &fromFolder),
                  m_session->GetConfiguration(type, &fromSession));
        EXPECT_EQ(fromFolder == nullptr, fromSession == nullptr);
    }
}

// No folder type is listed for QEL_XEXP_DOCS, yet its folder must answer with the entity type of
// Folder_Import.
TEST_F(FolderComScriptTest, AStagingFolderAnswersWithTheImportFoldersEntityType) {
    Run("CREATE TABLE QEL_XEXP_DOCS (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    // DBVIEW points the import type at the DEMO_DOCUMENT table, as this test creates no table of
    // its own for it.
    AddFolderType("Folder_Import", 1, {{"ENTITY_TYPE", "ET_IMPORT"}, {"DBVIEW", "DEMO_DOCUMENT"}});
    // Listed after Folder_Import, this type becomes its sub type and would take over ET_IMPORT if
    // it had no ENTITY_TYPE of its own.
    AddFolderType("DEMO_DOCUMENT", 2, {{"ENTITY_TYPE", "ET_DOC"}});
    RebuildObjectModel();
    struct Case {
        const char* folder;
        const char* entityType;
    };
    // The second name is in capitals although the type was written as Folder_Import, so the lookup
    // must not depend on case.
    const Case kCases[] = {
        {"QEL_XEXP_DOCS", "ET_IMPORT"},
        {"FOLDER_IMPORT", "ET_IMPORT"},
        {"DEMO_DOCUMENT", "ET_DOC"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.folder);
        CVantrelFolder* folder = Folder(c.folder);
        ASSERT_NE(folder, nullptr);
        CComBSTR entityType;
        EXPECT_EQ(folder->get_EntityType(&entityType), S_OK);
        EXPECT_EQ(entityType.ToAnsi(), c.entityType);
        // A null out pointer gives E_INVALIDARG here, where the calls into the script language
        // give E_POINTER.
        EXPECT_EQ(folder->get_EntityType(nullptr), E_INVALIDARG);
    }
}

} // namespace
