// Building menus of a menu module: which items show, their command ids and texts, and the
// refusals.
#include "menu_module_fixture.h"

#include "base/heap_text.h"
#include "support/log_lines.h"
#include "types/menu_commands.h"
#include "types/menu_impl.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <string>

using menutest::AddFunction;
using menutest::MenuModuleTest;
using menutest::Render;
using menutest::TextOf;

namespace {

constexpr int kOwnCondition1 = CPublicFuncVTL::kOwnCondition1;
constexpr int kNotForWebServer = CPublicFuncVTL::kNotForWebServer;

// Functions of every state a menu item meets, in a session's built-in list.
void AddStateFunctions(CVANTRELUser& session) {
    // Of each pair, the false function must keep its item out of a menu and the true one must let
    // it in. MnuThrows raises an exception during a build; MnuShown has no condition at all.
    AddFunction(session, "MnuShown", 0);
    AddFunction(session, "MnuCondFalse", 0, 1, "0");
    AddFunction(session, "MnuCondTrue", 0, 1, "1");
    AddFunction(session, "MnuOwnFalse", kOwnCondition1, 0);
    AddFunction(session, "MnuOwnTrue", kOwnCondition1, 1);
    AddFunction(session, "MnuWeb", kNotForWebServer);
    AddFunction(session, "MnuThrows", kOwnCondition1, 1, nullptr, true);
}

class MenuBuildTest : public MenuModuleTest {
protected:
    // The base set-up has to run first, since it provides the session that receives the functions.
    // A test that makes a further session must add them there itself.
    void SetUp() override {
        MenuModuleTest::SetUp();
        AddStateFunctions(*m_session);
    }

    // Builds the menu of the module in the context: the result, the chain as text in *shown,
    // and the chain's first item released.
    int Build(CModuleMnu& module, VTL_DB_WD* context, const char* menu, std::string* shown) {
        IMenu* first = nullptr;
        menu_stack menus;
        const int result = module.BuildMenu(context, menu, &first, menus);
        // A menu's name is on the set just while it is being built. A name left behind would make
        // the next build with the same set answer 2.
        EXPECT_TRUE(menus.empty()) << menu;
        *shown = Render(first);
        // BuildMenu hands over a reference to the first item, so the text has to be taken before
        // it is given back.
        if (first != nullptr)
            first->Release();
        return result;
    }
};

TEST_F(MenuBuildTest, OnlyItemsToShowAppearWithSeparatorsBetweenThem) {
    struct Case {
        const char* what;
        const char* file;
        // Item texts joined by |, with - for a separator. (null) stands for an item without text,
        // and an empty string for a menu without items.
        const char* shown;
    };
    // A separator shows just between two shown items. In the second case X is hidden, so the
    // separators on both sides of it meet and become one, and the one before the hidden Y ends the
    // menu and is dropped. In the third case func_2 has neither text nor bitmap and disappears,
    // while func_3 has a bitmap and stays without text. In the submenu case all items but the last
    // are some form of submenu or include, so Z alone remains.
    const Case kCases[] = {
        {"separators at the start, doubled and at the end",
         "[M]\nfunc_1=-\nfunc_2=MnuShown\ninfo_2=A\nfunc_3=-\nfunc_4= -\nfunc_5=MnuShown\n"
         "info_5=B\nfunc_6=-\n",
         "A|-|B"},
        {"separators around a hidden item",
         "[M]\nfunc_1=MnuShown\ninfo_1=A\nfunc_2=-\nfunc_3=NoSuchFunction\ninfo_3=X\n"
         "func_4=-\nfunc_5=MnuShown\ninfo_5=B\nfunc_6=-\nfunc_7=MnuCondFalse\ninfo_7=Y\n",
         "A|-|B"},
        {"no func, or neither text nor bitmap",
         "[M]\ninfo_1=NoFunc\nfunc_2=MnuShown\nfunc_3=MnuShown\nbmp__3=b.bmp\n", "(null)"},
        {"states of the functions",
         "[M]\nfunc_1=NoSuchFunction\ninfo_1=U\nfunc_2=MnuCondFalse\ninfo_2=CF\n"
         "func_3=MnuCondTrue\ninfo_3=CT\nfunc_4=MnuOwnFalse\ninfo_4=OF\nfunc_5=MnuOwnTrue\n"
         "info_5=OT\nfunc_6=MnuWeb\ninfo_6=W\nfunc_7=___Return_0\ninfo_7=R\n",
         "CT|OT|W|R"},
        {"submenus and includes no module builds",
         "[M]\nfunc_1=[Tools]\ninfo_1=T\nfunc_2=___incmenu\narg__2=Other\n"
         "func_3=___submenu\narg__3=Tools\ninfo_3=S\nfunc_4=MnuShown\ntype_4=submenu\n"
         "info_4=X\nfunc_5=[ ]\ninfo_5=Y\nfunc_6=___incmenu\ninfo_6=NoName\nfunc_7=[]\n"
         "info_7=Unknown\nfunc_8=MnuShown\ninfo_8=Z\n",
         "Z"},
        {"all items hidden", "[M]\nfunc_1=MnuOwnFalse\ninfo_1=A\nfunc_2=-\n", ""},
        {"a section of ignored keys", "[M]\nname=x\n", ""},
        {"bytes above 127", "[M]\nfunc_1=MnuShown\ninfo_1=\xe9t\xe9 \x84\n", "\xe9t\xe9 \x84"},
    };
    for (const Case& c : kCases) {
        auto module = ModuleOf(c.file);
        std::string shown;
        // A menu that ends up empty is still a success, so 0 is expected in every case. The name
        // is asked for in lower case although the section is [M].
        EXPECT_EQ(Build(*module, &m_context, "m", &shown), 0) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

TEST_F(MenuBuildTest, ItemsNotForTheWebServerAreHiddenInThatRole) {
    CComPtr<CVANTRELUser> web = LoggedIn("-web");
    // The built-in list belongs to a session, so the second session needs the functions too.
    AddStateFunctions(*web);
    VTL_DB_WD webContext;
    webContext.setCU(web.p);
    auto module = ModuleOf("[M]\nfunc_1=MnuWeb\ninfo_1=W\nfunc_2=MnuShown\ninfo_2=S\n");
    std::string shown;
    EXPECT_EQ(Build(*module, &webContext, "M", &shown), 0);
    EXPECT_EQ(shown, "S");
    // The same module now shows W: the role is taken from the session of the context passed in,
    // not from the module.
    EXPECT_EQ(Build(*module, &m_context, "M", &shown), 0);
    EXPECT_EQ(shown, "W|S");
}

TEST_F(MenuBuildTest, CommandIdsComeFromTheSessionsTableByGroupFuncAndArgument) {
    // A1 and B1 share function and argument and differ in menu and text, while A2 differs from A1
    // in the argument.
    auto module = ModuleOf("[A]\nfunc_1=MnuShown\narg__1=x\ninfo_1=A1\n"
                           "func_2=MnuShown\narg__2=y\ninfo_2=A2\ntooltip_2=Tip\n"
                           "[B]\nfunc_1=MnuShown\narg__1=x\ninfo_1=B1\n");
    // The command id, command and argument of each item of the menu in the context.
    auto commands = [&](VTL_DB_WD& context, const char* menu) {
        std::vector<std::string> out;
        IMenu* first = nullptr;
        menu_stack menus;
        EXPECT_EQ(module->BuildMenu(&context, menu, &first, menus), 0);
        // The loop pointer takes its own reference, so first stays valid for the release after the
        // loop.
        for (CComPtr<IMenu> item = first; item != nullptr;) {
            LONG id = 0;
            BSTR command = nullptr;
            BSTR argument = nullptr;
            item->get_CommandId(&id);
            item->get_CommandString(&command);
            item->get_Argument(&argument);
            out.push_back(std::to_string(id) + " " + TextOf(command) + "(" + TextOf(argument) +
                          ")");
            // A new pointer in each round, so that get_Next fills an empty one; at the end of the
            // chain it stays null and ends the loop.
            CComPtr<IMenu> next;
            item->get_Next(&next);
            item = next;
        }
        if (first != nullptr)
            first->Release();
        return out;
    };
    CMenuCommands* table = m_session->GetMenuCommands();
    // Asked before any build: the pair is unknown, and asking must not enter it. A1 receiving the
    // table's first id afterwards confirms that no id was used up.
    const int x = table->FindCommandId("QEL.DOC", "MnuShown", "x");
    EXPECT_EQ(x, -1);
    const std::vector<std::string> a = commands(m_context, "A");
    const std::vector<std::string> b = commands(m_context, "B");
    const int first = table->GetFirstCommandId();
    EXPECT_EQ(a, (std::vector<std::string>{std::to_string(first) + " MnuShown(x)",
                                           std::to_string(first + 1) + " MnuShown(y)"}));
    // B1 gets the id of A1, so neither the menu nor the item text is part of the key.
    EXPECT_EQ(b, (std::vector<std::string>{std::to_string(first) + " MnuShown(x)"}));
    EXPECT_EQ(table->FindCommandId("QEL.DOC", "MnuShown", "x"), first);
    EXPECT_TRUE(table->HasToolTip(first + 1));
    // The group is the context's root entity.
    VTL_DB_WD part;
    part.setCU(m_session.p);
    part.setRootEntity("QEL.PART");
    EXPECT_EQ(commands(part, "B"),
              (std::vector<std::string>{std::to_string(first + 2) + " MnuShown(x)"}));
}

TEST_F(MenuBuildTest, TextsOfCommandsAreSubstitutedTwiceAndFlagsFollowTheEntries) {
    // The value of MNU_OUTER is itself a reference, so reaching "inner" takes two passes.
    m_session->GetEnvironment().set("MNU_INNER=inner");
    m_session->GetEnvironment().set("MNU_OUTER=$(MNU_INNER)");
    // Checks the precondition of this test: if a single pass already resolved both names, the
    // expected texts below would prove nothing about a second pass.
    char* once = heap_text_failure_as_none(m_context.substitute("$(MNU_OUTER)"));
    ASSERT_NE(once, nullptr);
    EXPECT_STREQ(once, "$(MNU_INNER)") << "one pass must leave a reference to substitute";
    // The substituted text is on the heap and belongs to the caller.
    str_free(&once);
    auto module = ModuleOf("[M]\nfunc_1=MnuShown\ninfo_1=$(MNU_OUTER)\nbmp__1=$(MNU_OUTER).bmp\n"
                           "tooltip_1=Tip $(MNU_INNER)\n"
                           "func_2=MnuShown\narg__2=2\nbmp__2=b.bmp\n");
    IMenu* first = nullptr;
    menu_stack menus;
    ASSERT_EQ(module->BuildMenu(&m_context, "M", &first, menus), 0);
    ASSERT_NE(first, nullptr);
    CComPtr<IMenu> second;
    ASSERT_EQ(first->get_Next(&second), S_OK);
    ASSERT_NE(second, nullptr);
    struct Want {
        IMenu* item;
        const char* text;
        const char* bitmap;
        VARIANT_BOOL hasBitmap;
        const char* tooltip;
        VARIANT_BOOL hasTooltip;
    };
    // Text and bitmap name are resolved to the end, while the tooltip keeps its reference as
    // written. The second item has no info entry, so its text is null, whereas its absent tooltip
    // is an empty string.
    const Want kWant[] = {
        {first, "inner", "inner.bmp", VARIANT_TRUE, "Tip $(MNU_INNER)", VARIANT_TRUE},
        {second, "(null)", "b.bmp", VARIANT_TRUE, "", VARIANT_FALSE},
    };
    for (const Want& w : kWant) {
        BSTR text = nullptr;
        BSTR bitmap = nullptr;
        BSTR tooltip = nullptr;
        // 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, so a getter that leaves the
        // value untouched fails the comparison.
        VARIANT_BOOL hasBitmap = 1;
        VARIANT_BOOL hasTooltip = 1;
        EXPECT_EQ(w.item->get_Text(&text), S_OK);
        EXPECT_EQ(w.item->get_BitmapName(&bitmap), S_OK);
        EXPECT_EQ(w.item->get_TooltipText(&tooltip), S_OK);
        EXPECT_EQ(w.item->HasBitmap(&hasBitmap), S_OK);
        EXPECT_EQ(w.item->HasTooltipText(&hasTooltip), S_OK);
        EXPECT_EQ(TextOf(text), w.text);
        EXPECT_EQ(TextOf(bitmap), w.bitmap);
        EXPECT_EQ(TextOf(tooltip), w.tooltip);
        EXPECT_EQ(hasBitmap, w.hasBitmap) << w.bitmap;
        EXPECT_EQ(hasTooltip, w.hasTooltip) << w.tooltip;
    }
    first->Release();
}

TEST_F(MenuBuildTest, RefusalsLeaveTheFirstItemAndTheStackAlone) {
    auto module = ModuleOf("[M]\nfunc_1=MnuShown\ninfo_1=A\n");
    int created = 0;
    // The module object exists although its file could not be opened, and it must then refuse to
    // build.
    auto withoutFile = Module(*m_session, "missing.mnu", &created);
    ASSERT_EQ(created, 2010);
    struct Case {
        const char* what;
        CModuleMnu* module;
        const char* name;
        bool nullOut;
        const char* building; // a menu already being built, or null
        int result;
    };
    // The name is trimmed, substituted and compared without case: "m" meets the "M" being built
    // and gives 2, while " m " with just "N" on the set builds normally. A name that becomes empty
    // on the way is refused with 1.
    const Case kCases[] = {
        {"no file", withoutFile.get(), "M", false, nullptr, 1},
        {"empty name", module.get(), "", false, nullptr, 1},
        {"null name", module.get(), nullptr, false, nullptr, 1},
        {"blank name", module.get(), "   ", false, nullptr, 1},
        {"name substituting to nothing", module.get(), "$(MNU_UNSET)", false, nullptr, 1},
        {"null out pointer", module.get(), "M", true, nullptr, 1},
        {"already being built", module.get(), "m", false, "M", 2},
        {"another menu being built", module.get(), " m ", false, "N", 0},
    };
    for (const Case& c : kCases) {
        IMenu* first = nullptr;
        menu_stack menus;
        if (c.building != nullptr)
            menus.insert(c.building);
        // The copy also serves the successful row, where the name put on during the build must be
        // gone again.
        const menu_stack before = menus;
        EXPECT_EQ(c.module->BuildMenu(&m_context, c.name, c.nullOut ? nullptr : &first, menus),
                  c.result)
            << c.what;
        EXPECT_EQ(menus, before) << c.what;
        EXPECT_EQ(first != nullptr, c.result == 0) << c.what;
        if (first != nullptr)
            first->Release();
    }
}

TEST_F(MenuBuildTest, ASessionWithoutObjectModelShowsNoPlainItem) {
    // A session fresh from Create has no object model to ask for a function's state, so even the
    // built-in ___Return_0 gives no item.
    CComPtr<CVANTRELUser> bare = CVANTRELUser::Create();
    VTL_DB_WD context;
    context.setCU(bare.p);
    auto module = ModuleOf("[M]\nfunc_1=___Return_0\ninfo_1=A\nfunc_2=-\nfunc_3=[Tools]\n"
                           "info_3=T\n");
    // The second round passes no context at all and must end the same way. The cast gives both
    // list elements one type.
    for (VTL_DB_WD* where : {&context, static_cast<VTL_DB_WD*>(nullptr)}) {
        // A start value other than the expected one, so that the empty string is known to come
        // from the build.
        std::string shown = "?";
        EXPECT_EQ(Build(*module, where, "M", &shown), 0);
        EXPECT_EQ(shown, "");
    }
}

TEST_F(MenuBuildTest, AnExceptionEndsTheBuildWithZeroAndTakesTheNameOff) {
    // The items are built in order: A is already in the chain when MnuThrows raises, and C is not
    // reached. The part built so far is kept, and Build checks that the set is empty again.
    auto module = ModuleOf("[M]\nfunc_1=MnuShown\ninfo_1=A\nfunc_2=MnuThrows\ninfo_2=T\n"
                           "func_3=MnuShown\ninfo_3=C\n");
    std::string shown;
    EXPECT_EQ(Build(*module, &m_context, "M", &shown), 0);
    EXPECT_EQ(shown, "A");
}

TEST_F(MenuBuildTest, ATextStillChangingAfterTheLastPassIsKeptAndLogged) {
    // A session without menu command table gives its items no command id, so their texts go
    // through the record's substitution until they settle.
    CComPtr<CVANTRELUser> bare = CVANTRELUser::Create();
    // Unlike the bare session above, this one needs an object model, or no plain item would show.
    // It is declared after the session and so destroyed before the session's reference is
    // released.
    CObjectModel objectModel(bare.p);
    AddStateFunctions(*bare);
    // Each pass puts another # in front, so this text cannot settle and the limit on passes has to
    // end it.
    menutest::RecordDouble growing([](const std::string& text) { return "#" + text; });
    VTL_DB_WD context;
    context.setCU(bare.p);
    context.setIRecordBuffer(&growing);
    auto module = ModuleOf("[M]\nfunc_1=MnuShown\ninfo_1=#x\nfunc_2=MnuShown\ninfo_2=plain\n");
    std::string shown;
    EXPECT_EQ(Build(*module, &context, "M", &shown), 0);
    // The first item gains one # per pass in front of its own "#x".
    EXPECT_EQ(shown, std::string(CMenuImpl::kMaxSubstitutionPasses, '#') + "#x|plain");
    // All calls belong to the first item; "plain" has nothing to substitute and must not reach the
    // record.
    EXPECT_EQ(growing.calls, CMenuImpl::kMaxSubstitutionPasses);
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 12121), 1);
    // The log line names the file and the menu, so the text can be found.
    EXPECT_NE(log.find("menu.mnu [M]"), std::string::npos) << log;
}

} // namespace
