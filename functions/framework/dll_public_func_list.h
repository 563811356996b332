#pragma once
// CDllPublicFuncList, the function table of one plug-in library: its public functions (each a
// CPublicFuncDLL), the library's handle, module name (the file name without its extension),
// title and information texts (empty when the library gave none) and path. The table owns the
// library: deleting it unloads the library after its functions, unless a condition function of
// the library was registered with the expression language, whose registry keeps its entries for
// the life of the process. Used on its session's calling thread.

#include "functions/framework/public_func_list.h"
#include "platform/com/win_types.h"

#include <string>

class CDllPublicFuncList : public CPublicFuncList {
public:
    // Takes the library (null: none); null texts count as empty.
    CDllPublicFuncList(ISession* owner, HMODULE library, const char* title, const char* information,
                       const char* path);
    // Frees the library, unless it was kept loaded; then the base deletes the functions.
    ~CDllPublicFuncList() override;

    // "\nDLL: <module name> (<path>)\n", then the title and information: "\t<information>\n"
    // with only the information, "\"<title>\"\t<information>\n" with both, "\"<title>\"\n" with
    // only the title, nothing more with neither. 0; -1 without a stream.
    int PrintHeader(FILE* stream) override;

    HMODULE GetLibrary() const { return m_library; }
    const std::string& GetModuleName() const { return m_moduleName; }
    const std::string& GetPath() const { return m_path; }
    // The library stays loaded for the life of the process, also after the table is deleted.
    void KeepLoaded() { m_keepLoaded = true; }

private:
    HMODULE m_library;
    std::string m_moduleName;
    std::string m_title;
    std::string m_information;
    std::string m_path;
    bool m_keepLoaded = false;
};
