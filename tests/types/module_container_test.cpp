/*
 * Tests the container's own logic without a configuration, using a module double and a type
 * double. The type double fills the fields that Init() would otherwise have to supply, and its
 * modules answer with numbers that tell which module and which method was reached. The tests cover
 * the order in which modules are asked, the way symbols are looked up through the parents, and the
 * exact text of the dump.
 */
#include "types/module_container.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A module that defines the functions and menus it is given; its results carry its number.
class ModuleDouble : public CModuleBase {
public:
    // The number also forms the name, so module 7 appears as "module7" in a dump.
    ModuleDouble(int number, std::vector<std::string> functions, std::vector<std::string> menus)
        : CModuleBase(nullptr), m_number(number), m_functions(std::move(functions)),
          m_menus(std::move(menus)), m_name("module" + std::to_string(number)) {}
    const char* Name() override { return m_name.c_str(); }
    int Create(IConfigurationComponent*) override { return 0; }
    // Answers for whatever name it gets, so the container must ask FindFunction() first. Otherwise
    // module 1 would answer "Missing" with 1 instead of leaving the container to return -1.
    int CallFunction(VTL_DB_WD*, const char*, const char*, const char*) override {
        return m_number;
    }
    bool FindFunction(VTL_DB_WD*, const char* name) override { return Has(m_functions, name); }
    // The offsets keep the methods apart: for module 2 a call gives 2, a check 102 and a menu 202.
    int CheckFunction(VTL_DB_WD*, const char*, const char*) override { return 100 + m_number; }
    bool FindMenu(VTL_DB_WD*, const char* name) override { return Has(m_menus, name); }
    int BuildMenu(VTL_DB_WD*, const char*, IMenu**, menu_stack&) override { return 200 + m_number; }
    void dump(std::vector<std::string>&) override {}
    void dump(std::FILE* stream) override { std::fprintf(stream, "[%s]\n", m_name.c_str()); }

private:
    // Compares exactly, including case, so a test must spell names as it gave them to the module.
    static bool Has(const std::vector<std::string>& names, const char* name) {
        for (const std::string& n : names)
            if (n == name)
                return true;
        return false;
    }
    int m_number;
    std::vector<std::string> m_functions;
    std::vector<std::string> m_menus;
    std::string m_name;
};

// An element type made directly: its name, parent, symbols and modules.
class TypeDouble : public CModuleContainer {
public:
    // Sets the inherited fields directly in place of Init(). The parent is a plain pointer, so the
    // parent must outlive this object; the tests declare it first. Symbol names are given in upper
    // case, the form in which the lookups find them.
    TypeDouble(const char* name, CModuleContainer* parent,
               std::map<std::string, std::string> symbols)
        : CModuleContainer(nullptr) {
        m_name = name;
        m_parent = parent;
        m_symbols = std::move(symbols);
    }
    // Takes over the module and puts it at the end; the order of these calls is the order in which
    // modules are asked.
    void Add(std::unique_ptr<CModuleBase> module) { m_modules.push_back(std::move(module)); }
    bool Init(IConfigurationComponent*, CModuleContainer*) override { return true; }
    // Passes on to the base class's body, as the next two overrides do, so the tests run the
    // container's real search.
    int CallFunction(VTL_DB_WD* c, const char* n, const char* a, const char* t) override {
        return CModuleContainer::CallFunction(c, n, a, t);
    }
    CModuleBase* FindFunction(VTL_DB_WD* c, const char* n) override {
        return CModuleContainer::FindFunction(c, n);
    }
    int CheckFunction(VTL_DB_WD* c, const char* n, const char* a) override {
        return CModuleContainer::CheckFunction(c, n, a);
    }
    int GetKind() override { return kElementType; }
};

TEST(ModuleContainer, ModulesAreAskedInOrder) {
    TypeDouble type("QEL.DOC", nullptr, {});
    type.Add(std::make_unique<ModuleDouble>(1, std::vector<std::string>{"Open"},
                                            std::vector<std::string>{}));
    type.Add(std::make_unique<ModuleDouble>(2, std::vector<std::string>{"Open", "Print"},
                                            std::vector<std::string>{"MAIN"}));
    struct Case {
        const char* name;
        int call, check, menu;
    };
    // Both modules define "Open" and the first one answers. "Print" passes module 1 and reaches
    // module 2. Functions and menus are separate: "MAIN" is only a menu, so calling or checking it
    // gives -1.
    const Case kCases[] = {
        {"Open", 1, 101, -1},
        {"Print", 2, 102, -1},
        {"MAIN", -1, -1, 202},
        {"Missing", -1, -1, -1},
    };
    for (const Case& c : kCases) {
        menu_stack menus;
        IMenu* first = nullptr;
        EXPECT_EQ(type.CallFunction(nullptr, c.name, nullptr, nullptr), c.call) << c.name;
        EXPECT_EQ(type.CheckFunction(nullptr, c.name, nullptr), c.check) << c.name;
        EXPECT_EQ(type.BuildMenu(nullptr, c.name, &first, menus), c.menu) << c.name;
    }
    bool supported = true;
    // A plain container does not answer whether something is supported, even for a function and a
    // menu that it has. Only the return value is checked, not what happens to the flag.
    EXPECT_FALSE(type.CheckFuncSupported(nullptr, "Open", supported));
    EXPECT_FALSE(type.CheckMenuSupported(nullptr, "MAIN", supported));
    EXPECT_EQ(type.GetObjectRights(), nullptr);
}

TEST(ModuleContainer, SymbolsComeFromTheTypeBeforeItsParents) {
    TypeDouble root("QEL", nullptr, {{"INFO", "root info"}, {"ROOTVIEW_WEB", "WebUsers"}});
    TypeDouble child("QEL.USER", &root, {{"INFO", "user info"}, {"ICON", "user.bmp"}});
    struct Case {
        const char* name;
        bool parents;
        const char* want; // null: not found
    };
    // "INFO" exists in both types and the child's value wins, with or without the parents.
    // "ROOTVIEW_WEB" exists only in the root, so it is found only when the parents may be asked,
    // and a failed lookup leaves the value unchanged.
    const Case kCases[] = {
        {"info", false, "user info"},       {"Info", true, "user info"},
        {"rootview_web", true, "WebUsers"}, {"ROOTVIEW_WEB", false, nullptr},
        {"MISSING", true, nullptr},
    };
    for (const Case& c : kCases) {
        std::string value = "unchanged";
        EXPECT_EQ(child.GetSymbol(c.name, value, c.parents), c.want != nullptr) << c.name;
        EXPECT_EQ(value, c.want ? c.want : "unchanged") << c.name;
    }
    std::map<std::string, std::string> withParents;
    // Only one "INFO" comes back, the child's, although the root has one too. The prefix ignores
    // case just as the names do.
    EXPECT_TRUE(child.GetSymbolsByPrefix("i", withParents, true));
    EXPECT_EQ(withParents,
              (std::map<std::string, std::string>{{"ICON", "user.bmp"}, {"INFO", "user info"}}));
    std::map<std::string, std::string> own;
    EXPECT_TRUE(root.GetSymbolsByPrefix("ROOT", own, false));
    EXPECT_EQ(own.size(), 1u);
}

TEST(ModuleContainer, DumpShowsModulesSymbolsAndHierarchy) {
    TypeDouble root("QEL", nullptr, {});
    TypeDouble child("QEL.USER", &root, {{"ICON", "user.bmp"}});
    child.Add(
        std::make_unique<ModuleDouble>(7, std::vector<std::string>{}, std::vector<std::string>{}));
    std::FILE* stream = std::fopen("dump.txt", "w");
    child.dump(stream);
    // A null stream is accepted and adds nothing, since the expected text below holds a single
    // dump.
    child.dump(nullptr);
    // The file must be closed before it is read back, so that the buffered text has reached it.
    std::fclose(stream);
    std::ifstream in("dump.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string rule(79, '=');
    // The whole text is compared, so a change to a blank, a tab or the length of the rule fails
    // here. The parent appears only in the hierarchy line; its modules and symbols have no section
    // of their own.
    EXPECT_EQ(text.str(), "\n" + rule + "\n" + rule +
                              "\nElement=\"QEL.USER\" \t1 Modules\n[module7]\n\n" + rule +
                              "\n 1 Symbole definiert\nICON:\tuser.bmp\n\n" + rule +
                              "\nHierarchie\nQEL->QEL.USER\n");
}

} // namespace
