// Menu modules: creation from the module component, reading the menu file, finding menus and
// the printout.
#include "menu_module_fixture.h"

#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using menutest::MenuModuleTest;

namespace {

// The items of a menu as "id[func|info|type|arg|bmp|tooltip]flags;" (flags: s submenu,
// - separator, i include), "(none)" for a menu the module lacks.
std::string Items(const CModuleMnu& module, const std::string& menu) {
    // The name is looked up as given, without trimming or change of case, so it has to be passed
    // in upper case, as the module stores it.
    const auto found = module.GetMenus().find(menu);
    if (found == module.GetMenus().end())
        return "(none)";
    std::string out;
    for (const CMnuItem& item : found->second) {
        out += item.id + "[" + item.func + "|" + item.info + "|" + item.type + "|" + item.arg +
               "|" + item.bitmap + "|" + item.tooltip + "]";
        out += std::string(item.submenu ? "s" : "") + (item.separator ? "-" : "") +
               (item.includeMenu ? "i" : "") + ";";
    }
    return out;
}

// Cut to 23 characters it ends with v: the underscore and 22 letters.
const std::string kLongId = "_abcdefghijklmnopqrstuvwxyz"; // 27 characters

TEST_F(MenuModuleTest, CreateOpensTheSubstitutedFileOrLogsWhyNot) {
    testsupport::WriteFile("main.mnu", "[MAIN]\nfunc_1=___Return_0\ninfo_1=Go\n");
    m_session->GetEnvironment().set("MNU_DIR=.");
    struct Case {
        const char* moduleName; // null: no attribute
        int result;
        const char* name;
        int logLines;
    };
    // A file that cannot be opened gives 2010 and the module keeps its substituted name; an empty
    // or absent name gives 2000.
    const Case kCases[] = {
        {"main.mnu", 0, "main.mnu", 0},
        {"$(MNU_DIR)/main.mnu", 0, "./main.mnu", 0},
        {"missing.mnu", 2010, "missing.mnu", 1},
        {"", 2000, "", 1},
        {nullptr, 2000, "", 1},
    };
    // The log is not emptied between cases, so the expected count is a running total: 0, 0, 1, 2,
    // 3.
    int logged = 0;
    for (const Case& c : kCases) {
        const std::string label = c.moduleName ? c.moduleName : "(no attribute)";
        // A start value that no case expects, so a result that was not written is noticed.
        int created = -99;
        auto module = Module(*m_session, c.moduleName, &created);
        EXPECT_EQ(created, c.result) << label;
        EXPECT_STREQ(module->Name(), c.name) << label;
        logged += c.logLines;
        EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 12121), logged) << label;
        // The menu can be found exactly when the file was opened; a failed module answers the
        // question instead of breaking.
        EXPECT_EQ(module->FindMenu(&m_context, "MAIN"), c.result == 0) << label;
        // The fixed answers of a module without functions.
        EXPECT_EQ(module->CallFunction(&m_context, "___Return_0", nullptr, nullptr), -1);
        EXPECT_FALSE(module->FindFunction(&m_context, "___Return_0"));
        EXPECT_EQ(module->CheckFunction(&m_context, "___Return_0", nullptr), -1);
    }
    CModuleMnu module(m_session.p);
    // Without a component the answer is -1 and, unlike the failures above, no line is logged.
    EXPECT_EQ(module.Create(nullptr), -1);
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 12121), logged);
}

TEST_F(MenuModuleTest, EntriesOfOneIdFormOneItemInTheOrderOfFirstAppearance) {
    struct Case {
        const char* what;
        std::string file;
        const char* menu;
        std::string items;
    };
    // The id is what follows the keyword, and the keywords for argument and bitmap include an
    // underscore: func_1 and Arg__1 both give the id _1, while Func1 and Arg_1 give 1. A stored id
    // is cut to 23 characters, but a key is compared with its full id. The 27-character id of info
    // therefore does not match the item that func made, and a second item with the same cut id
    // appears. In the last case the section name is upper-cased beyond ASCII, \x84 becoming \x8e,
    // while the text keeps its bytes.
    const Case kCases[] = {
        {"keywords and ids", "[M]\nfunc_1=Open\nINFO_1=Open it\nArg__1=x\nfunc=Alone\n", "M",
         "_1[Open|Open it||x||];"},
        {"every keyword", "[M]\nTooltip1=tip\nBMP_1=b.bmp\nTYPE1=t\nArg_1=a\nInfo1=i\nFunc1=f\n",
         "M", "1[f|i|t|a|b.bmp|tip];"},
        {"order of first appearance", "[M]\ninfo_b=B\nfunc_a=FA\nfunc_b=FB\ninfo_a=A\n", "M",
         "_b[FB|B||||];_a[FA|A||||];"},
        {"ids compare without case", "[M]\nfunc_Ab=F\ninfo_aB=I\n", "M", "_Ab[F|I||||];"},
        {"keys that are only a keyword or no keyword",
         "[M]\nfunc=F\ninfo=I\ntooltip=T\nname_1=N\n_1=X\n", "M", ""},
        {"values with nothing after =", "[M]\nfunc_1=\ninfo_1=\n", "M", "_1[|||||];"},
        {"a section of ignored keys", "[EMPTY]\nfoo=bar\n", "EMPTY", ""},
        {"ids over 23 characters are cut and match no later key",
         "[M]\nfunc" + kLongId + "=F\ninfo" + kLongId + "=I\n", "M",
         kLongId.substr(0, 23) + "[F|||||];" + kLongId.substr(0, 23) + "[|I||||];"},
        {"an id of 23 characters matches",
         "[M]\nfunc" + kLongId.substr(0, 23) + "=F\ninfo" + kLongId.substr(0, 23) + "=I\n", "M",
         kLongId.substr(0, 23) + "[F|I||||];"},
        {"a key id that only begins like an item's is another item",
         "[M]\nfunc_1=F\nfunc_10=G\ninfo_1=I\n", "M", "_1[F|I||||];_10[G|||||];"},
        {"section names are upper-cased", "[Main Menu]\nfunc_1=F\n", "MAIN MENU", "_1[F|||||];"},
        {"bytes above 127", "[m\x84nu]\nfunc_1=F\ninfo_1=\xe9t\xe9\n", "M\x8eNU",
         "_1[F|\xe9t\xe9||||];"},
    };
    for (const Case& c : kCases) {
        auto module = ModuleOf(c.file);
        EXPECT_EQ(Items(*module, c.menu), c.items) << c.what;
    }
}

TEST(MenuItemTest, FuncAndTypeValuesGiveTheFlags) {
    struct Case {
        const char* func;
        const char* type;
        const char* flags;
        const char* bracketName;
    };
    // Leading blanks are skipped, and the special words match as beginnings in any case, so
    // ___submenuTools is a submenu and "  -x" a separator. Brackets need a closing one and
    // something between them: "[ ]" is a submenu with an empty name, "[]" is a plain function.
    const Case kCases[] = {
        {"-", "", "-", ""},
        {"  -x", "", "-", ""},
        {"___SubMenu", "", "s", ""},
        {"___submenuTools", "", "s", ""},
        {"___INCMENU", "", "i", ""},
        {"[Tools]", "", "s", "Tools"},
        {"[ Tools ]", "", "s", "Tools"},
        {"[ ]", "", "s", ""},
        {"[]", "", "", ""},
        {"[Tools", "", "", ""},
        {"Open", "SubMenu", "s", ""},
        {"Open", "incmenuX", "i", ""},
        {"Open", "menu", "", ""},
        {"___submenu", "incmenu", "si", ""},
    };
    for (const Case& c : kCases) {
        CMnuItem item;
        item.SetFunc(c.func);
        // The type adds to the flags and does not clear those set by the function: ___submenu with
        // incmenu gives both.
        item.SetType(c.type);
        const std::string flags = std::string(item.submenu ? "s" : "") +
                                  (item.separator ? "-" : "") + (item.includeMenu ? "i" : "");
        EXPECT_EQ(flags, c.flags) << c.func << " / " << c.type;
        EXPECT_EQ(item.BracketName(), c.bracketName) << c.func;
    }
}

TEST_F(MenuModuleTest, MenusAreFoundWhateverTheCaseOfTheName) {
    m_session->GetEnvironment().set("MNU_NAME=tools");
    auto module = ModuleOf("[Main]\nfunc_1=F\n[TOOLS]\nfunc_1=G\n[m\x84nu]\nfunc_1=H\n");
    struct Case {
        const char* name;
        bool found;
    };
    // The whole name has to match, so Mai does not find Main. Blanks around it are removed and
    // references are resolved first; one that resolves to nothing finds no menu.
    const Case kCases[] = {
        {"MAIN", true},          {"main", true},    {"  MaIn ", true}, {"$(MNU_NAME)", true},
        {"m\x84nu", true},       {"M\x8eNU", true}, {"Mai", false},    {"", false},
        {"$(MNU_UNSET)", false}, {nullptr, false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(module->FindMenu(&m_context, c.name), c.found) << (c.name ? c.name : "null");
        // Without a context nothing is substituted, so the names with $ are not found. c.found is
        // tested first and is false for the null name, which keeps name[0] from being read there.
        EXPECT_EQ(module->FindMenu(nullptr, c.name), c.found && c.name[0] != '$')
            << (c.name ? c.name : "null") << " without context";
    }
}

TEST_F(MenuModuleTest, TheDumpPrintsEachSectionWithItsFuncEntries) {
    m_session->GetEnvironment().set("MNU_TEXT=Expanded");
    // Each item covers one form of the printout; the last one in Main has a text but no function
    // and must not appear.
    auto module = ModuleOf("[Main]\n"
                           "Func_1=Open\nInfo_1=Open it\nArg__1=doc\nBmp__1=open.bmp\n"
                           "Func_2= -\n"
                           "Func_3=___submenu\nType_3=SubMenu\nArg__3=Tools\nInfo_3=$(MNU_TEXT)\n"
                           "Func_4=Close\n"
                           "Info_5=no func\n"
                           "[Tools]\nfunc_1=Run\ninfo_1=Run\n",
                           "dump.mnu");
    std::FILE* stream = std::fopen("dump.txt", "w");
    ASSERT_NE(stream, nullptr);
    module->dump(stream);
    // Closing flushes the text to disk before the file is read back.
    std::fclose(stream);
    std::vector<std::string> names;
    // This dump collects function names, and a menu module has none to add.
    module->dump(names);
    EXPECT_TRUE(names.empty());
    // Section names print as written in the file, although they are found in upper case. The
    // submenu prints its argument in brackets, and its text is followed by the unsubstituted form
    // because the two differ; "Open it" has no such addition. An item without text ends after its
    // parentheses.
    const std::string want = "\nMNU: dump.mnu  :\n"
                             "Main                                                            \n"
                             "\tOpen(doc)                      \t\"Open it\"\tbmp=open.bmp\n"
                             "\t-----\n"
                             "\t[Tools]                        \t\"Expanded\" ($(MNU_TEXT))\n"
                             "\tClose()\n"
                             "Tools                                                           \n"
                             "\tRun()                          \t\"Run\"\n";
    EXPECT_EQ(testsupport::ReadFile("dump.txt"), want);
}

} // namespace
