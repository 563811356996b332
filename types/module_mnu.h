#pragma once
// CModuleMnu, a menu module: a menu file (ini syntax, one section per menu) read once by Create,
// whose menus it builds into chains of IMenu items for the client. It defines no functions. Used
// on its session's calling thread only, like every module; the items it hands out are the
// caller's (see types/menu_impl.h).

#include "types/mnu_item.h"
#include "types/module_base.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMenuImpl;
class IniFile;

class CModuleMnu : public CModuleBase {
public:
    // The menus by upper-cased section name; each menu's items in the order their ids first
    // appear in the section.
    using MenuMap = std::map<std::string, std::vector<CMnuItem>>;

    // The menu file's keywords, tried in this order as a case-insensitive prefix of a key.
    static constexpr const char* kKeywords[] = {"func", "info", "type", "arg_", "bmp_", "tooltip"};

    explicit CModuleMnu(ISession* session);
    ~CModuleMnu() override;

    // The substituted "ModuleName": the menu file's path.
    const char* Name() override { return m_moduleName.c_str(); }
    // -1 for a null component. Reads "ModuleName" (without super components), substitutes it
    // through the session and opens that file (OpenMenuFile); a failure is logged (12121).
    int Create(IConfigurationComponent* component) override;
    // A menu module defines no functions: -1, false and -1.
    int CallFunction(VTL_DB_WD*, const char*, const char*, const char*) override { return -1; }
    bool FindFunction(VTL_DB_WD*, const char*) override { return false; }
    int CheckFunction(VTL_DB_WD*, const char*, const char*) override { return -1; }
    // Whether the open file defines the menu: the name substituted in a copy of the context,
    // trimmed and upper-cased.
    bool FindMenu(VTL_DB_WD* context, const char* name) override;
    // Builds the menu's items into *first (left as it is when nothing is shown): 0; 1 without a
    // file, for a null out pointer and for a name that is empty once substituted; 2 when the
    // menu is in menus already (a cycle). Hidden items, leading, doubled and trailing separators
    // are left out; submenus and includes are built through the session's object model.
    int BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus) override;
    // A menu module has no function names to give.
    void dump(std::vector<std::string>&) override {}
    // Prints the module name and, per section of the file, its func entries with their texts.
    void dump(std::FILE* stream) override;

    // Opens the file as a read-only ini and reads its menus: 0; the ini library's -1, 2000 (empty
    // name) or 2010 (the file cannot be opened), which leave the module without a file.
    int OpenMenuFile(const char* path);
    // Reads the menus of the open file, section by section; a section replaces the menu of the
    // same upper-cased name.
    void ReadMenuFile();
    const MenuMap& GetMenus() const { return m_menus; }

private:
    // The name as the menus are keyed: substituted in the context, trimmed, upper-cased.
    static std::string MenuKey(VTL_DB_WD& context, const char* name);
    bool HasValidFile();
    // The steps of BuildMenu once the name is taken (types/module_mnu_build.cpp).
    void BuildItems(VTL_DB_WD& context, const std::string& menu, IMenu** first, menu_stack& menus);

    std::string m_moduleName;
    std::unique_ptr<IniFile> m_file;
    MenuMap m_menus;
};
