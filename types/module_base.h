#pragma once
// CModuleBase, one loadable unit of functions or menus (a procedure file, a function library, a
// menu file or an assembly) owned by a type's module container. The object model and the
// containers find, call, check and dump functions and build menus through these slots without
// knowing the module's kind. A module is used on its session's calling thread only.

#include "types/menu_interface.h"

#include <cstdio>
#include <string>
#include <vector>

struct ISession;
struct IConfigurationComponent;
struct VTL_DB_WD;

class CModuleBase {
public:
    // The module keeps the session (not owned) for its whole life.
    explicit CModuleBase(ISession* session) : m_session(session) {}
    virtual ~CModuleBase() = default;
    CModuleBase(const CModuleBase&) = delete;
    CModuleBase& operator=(const CModuleBase&) = delete;

    // The module's name; owned by the module.
    virtual const char* Name() = 0;
    // Reads the module component and loads the module's file: 0 or a negative code.
    virtual int Create(IConfigurationComponent* component) = 0;
    // The context of these slots is the caller's working-data context or null; a module tests
    // its tag before it reads it.
    // Runs a function of the module: the function's result code.
    virtual int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                             const char* text) = 0;
    virtual bool FindFunction(VTL_DB_WD* context, const char* name) = 0;
    // The function's state bits for menus, or a negative value when the module cannot answer
    // (-117 for a function it does not know).
    virtual int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) = 0;
    // A module without menus (the default) finds none.
    virtual bool FindMenu(VTL_DB_WD*, const char*) { return false; }
    // Builds the menu as a chain of items and hands out its first item: 0 built, 1 refused, 2 the
    // menu is already being built (it is in menus), -1 from modules without menus (the default).
    virtual int BuildMenu(VTL_DB_WD*, const char*, IMenu**, menu_stack&) { return -1; }
    // Appends the names of the module's functions.
    virtual void dump(std::vector<std::string>& names) = 0;
    // Prints the module to an open text stream.
    virtual void dump(std::FILE* stream) = 0;

    ISession* GetSession() const { return m_session; }

private:
    ISession* m_session;
};
