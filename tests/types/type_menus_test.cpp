// Menus built end to end through the object model from the menu modules of configured types: a
// submenu from another module of the type, the parent type's menu included through "Super.", a
// menu that includes itself, and a menu found through a document type's applications.
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "session/login_on_database.h"
#include "tools/demo_configuration.h"
#include "types/module_base.h"
#include "types/module_config_support.h"
#include "types/module_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using modconfig::kApplicationTypes;
using modconfig::kApplicationTypesStructure;
using modconfig::kDocumentTypes;
using modconfig::kDocumentTypesStructure;
using modconfig::kEntityTypes;
using modconfig::kEntityTypesStructure;

// One line per item, "text|command" ("----" for a separator), submenu items indented by two
// blanks; every item but a separator must have a positive command id.
void Collect(IMenu* item, const std::string& indent, std::vector<std::string>& lines) {
    for (CComPtr<IMenu> current = item; current != nullptr;) {
        VARIANT_BOOL separator = VARIANT_FALSE;
        EXPECT_EQ(current->IsSeparator(&separator), S_OK);
        if (separator) {
            lines.push_back(indent + "----");
        } else {
            CComBSTR text;
            CComBSTR command;
            LONG id = 0;
            EXPECT_EQ(current->get_Text(&text), S_OK);
            EXPECT_EQ(current->get_CommandString(&command), S_OK);
            EXPECT_EQ(current->get_CommandId(&id), S_OK);
            lines.push_back(indent + platform::com::BstrToAnsi(text) + "|" +
                            platform::com::BstrToAnsi(command));
            EXPECT_GT(id, 0) << lines.back();
        }
        CComPtr<IMenu> submenu;
        if (SUCCEEDED(current->get_SubMenu(&submenu)) && submenu != nullptr)
            Collect(submenu, indent + "  ", lines);
        CComPtr<IMenu> next;
        if (FAILED(current->get_Next(&next)))
            break;
        current = next;
    }
}

class TypeMenusTest : public modconfig::ModuleConfigTest {
protected:
    // Element types M_PARENT -> M_CHILD with menus and the functions they show; the document
    // type DOC_M with the application APP_M, whose menu APPMENU and function APP_CMD it
    // supports.
    void SetUp() override {
        ModuleConfigTest::SetUp();
        AddTypeWithMenus(kEntityTypes, "M_PARENT", {{"PARENT_CMD", 0}},
                         "[MAIN]\nfunc1=PARENT_CMD\ninfo1=Parent command\n");
        AddTypeWithMenus(kEntityTypes, "M_CHILD", {{"CHILD_CMD", 0}, {"TOOL_CMD", 0}},
                         "[MAIN]\nfunc1=CHILD_CMD\ninfo1=Child command\n"
                         "func2=[Tools]\ninfo2=Tools\n"
                         "type3=incmenu\narg_3=Super.MAIN\n"
                         "[SELF]\nfunc1=CHILD_CMD\ninfo1=Self item\n"
                         "type2=incmenu\narg_2=SELF\n");
        AddModule(kEntityTypes, "M_CHILD", "ToolMenus", "MNU",
                  WriteMenuFile("tools.mnu", "[TOOLS]\nfunc1=TOOL_CMD\ninfo1=Tool command\n"));
        AddStructure(kEntityTypesStructure, "Menus", {{"1", "M_PARENT"}, {"2", "M_CHILD"}});

        AddTypeWithMenus(kApplicationTypes, "APP_M",
                         {{"CHECKINSTALLED", 1},
                          {"CHECKMENUSUPPORTED", 1},
                          {"CHECKFUNCSUPPORTED", 1},
                          {"APP_CMD", 0}},
                         "[APPMENU]\nfunc1=APP_CMD\ninfo1=App command\n");
        AddStructure(kApplicationTypesStructure, "Menus", {{"1", "APP_M"}});
        AddType(kDocumentTypes, "DOC_M");
        ASSERT_TRUE(modconfig::SetAttributes(
            *m_session, std::string(kDocumentTypes) + "/DOC_M/Applications/APP_M",
            {{"SequenceNumber", "1"}}));
        AddStructure(kDocumentTypesStructure, "Menus", {{"1", "DOC_M"}});
        Rebuild();
    }
    void AddTypeWithMenus(const char* part, const std::string& type,
                          const std::vector<std::pair<std::string, int>>& functions,
                          const std::string& menus) {
        AddType(part, type);
        AddModule(part, type, "Functions", "DBQ", WriteProcedures(type + ".dbq", functions));
        AddModule(part, type, "Menus", "MNU", WriteMenuFile(type + ".mnu", menus));
    }
};

TEST_F(TypeMenusTest, MenusAreBuiltAlongTheTypes) {
    struct Case {
        const char* menu;
        const char* fileType; // of the context's record; empty: no record
        int result;
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        // "[Tools]" opens TOOLS from the type's other menu module; "Super.MAIN" inside MAIN
        // inserts the parent type's MAIN.
        {"MAIN",
         "",
         0,
         {"Child command|CHILD_CMD", "Tools|[Tools]", "  Tool command|TOOL_CMD",
          "Parent command|PARENT_CMD"}},
        // Including itself, the inner build is refused and inserts nothing.
        {"SELF", "", 0, {"Self item|CHILD_CMD"}},
        // Only the application of the record's document type defines it; its item's function
        // is found there too.
        {"APPMENU", "DOC_M", 0, {"App command|APP_CMD"}},
        {"APPMENU", "", -1, {}},
        {"NO_SUCH_MENU", "DOC_M", -1, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.fileType);
        Context context(m_session.p, "", "M_CHILD", c.fileType);
        CComPtr<IMenu> first;
        EXPECT_EQ(Model()->BuildMenu(&context.context, c.menu, &first), c.result);
        std::vector<std::string> lines;
        Collect(first, "", lines);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(TypeMenusTest, AMenuIncludingItselfGetsTwoInside) {
    Context context(m_session.p, "", "M_CHILD", "");
    menu_stack menus = {"SELF"};
    CComPtr<IMenu> first;
    EXPECT_EQ(Model()->BuildMenuEx(&context.context, "SELF", &first, menus), 2);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(menus.size(), 1u);
}

class DemoConfigurationTest : public logintest::LoginOnDatabase {};

// The set-up tool's demo configuration: a drawing's MAIN holds its own items, the submenu TOOLS
// and, after a separator, the items of DEMO.ITEM's MAIN, from the menu files shipped in etc.
TEST_F(DemoConfigurationTest, ADrawingsMainMenuIncludesTheItemsMenu) {
    tools::AddDemoConfiguration(m_made.database_file);
    CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
    ASSERT_EQ(Login(*session, "DEMO", m_made.demo_password), S_OK);
    ASSERT_NE(session->GetObjectModel(), nullptr);
    modconfig::FolderDouble folder("ELEMENT", "DEMO.DRAWING", false);
    VTL_DB_WD context;
    context.setCU(session.p);
    context.setIFolder(&folder);
    CComPtr<IMenu> first;
    EXPECT_EQ(session->GetObjectModel()->BuildMenu(&context, "MAIN", &first), 0);
    std::vector<std::string> lines;
    Collect(first, "", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Open the drawing|___Return_1", "Tools|[Tools]", "  Measure|___Return_0",
                         "----", "Log a line|___ErrLog", "----", "Check the item|___Return_1"}));
    EXPECT_TRUE(
        session->GetObjectModel()->EntityTypeIsParentOf("DEMO.ITEM", "DEMO.DRAWING", false));
}

} // namespace
