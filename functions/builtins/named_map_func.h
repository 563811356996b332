#pragma once
// "___Map" (argument "action name [further words]"): creates, destroys, fills, copies, collects,
// enumerates and saves the session's named maps, which it holds; its ExecuteStr serves the
// substitution "#(Map action [name [key]])". Results and error-log lines (11000 to 11004, 4719)
// as each action says. Used on the session's calling thread.

#include "functions/builtins/named_map.h"
#include "functions/framework/public_func_vtl.h"

class CNamedMap_PubFunc : public CPublicFuncVTL {
public:
    // Also registers the condition function "Mapexist" (functions/builtins/named_map_conditions.h).
    CNamedMap_PubFunc(CPublicFuncList* owner, const char* name, int flags);

    // The argument is substituted whole, then read word by word (quotes removed); the map name is
    // upper-cased. create, destroy: 0. dumpAll: the file at the name word (0, -1). After those,
    // a further word is needed (-3 without): remove KEY (0; 1 no map), load SOURCE (0; 1 no
    // source), collectfield db=FOLDER [criterion [FIELD[=value]]] (0; -4 no db=; -6 no folder;
    // -5 a failure of the data layer, the keys set before it stay), enum FUNCTION [rest] (the
    // last call's result, 0 for an empty map; -7 no map), set KEY=value (0; 1 no map); any other
    // action word 0. -1 for an empty argument or substitution, -2 without a name; an empty name
    // does nothing (0).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
    // Only in a working-data context, for a text that begins with "(" and has its closing ")":
    // the inner text is substituted and read as "map[:] action [name [key]]". The result text:
    // a generated map's name (action "CREA..."), the number of keys ("SIZE..."), the key's value
    // or the map's pairs ("GET..."), its keys or values ("...ASLIST...", "...ASCSV..."). No text
    // for a missing key or value, and for an empty or unknown action (error log 4719). Declined
    // (null, nothing consumed) when the map is empty or missing for a text of its entries.
    char* ExecuteStr(VTL_DB_WD* context, const char* text, int* consumed) override;

    NamedMap& GetRegistry() { return m_maps; }

private:
    // collectfield and enum, with the words after the map name.
    int CollectField(const std::string& name, char* words);
    int Enumerate(VTL_DB_WD* context, const std::string& name, char* words);

    NamedMap m_maps;
};
