#pragma once
// What the session offers lower rooms of its folders: the open folders by upper-cased name and
// the recursive lock that guards them, a ready folder by name, the selection cache, the named
// selections and the view definitions. Implemented by the session.

#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_ptr.h"

#include <map>
#include <mutex>
#include <string>

class CSelectionCache;
class ISubstNamedSelections;
struct IDBFolder;

class ISessionFolders {
public:
    // The ready folder of that name (no reference added), made on first use; null when it
    // cannot be made. No login check.
    virtual IDBFolder* GetFolderByName(const std::string& name) = 0;
    // The open folders by upper-cased name, and the lock that guards them.
    virtual std::map<std::string, CComPtr<IVantrelFolder>>& GetFolderMap() = 0;
    virtual std::recursive_mutex& GetCriticalSection() = 0;
    // The session's selection cache, made on first use; never null.
    virtual CSelectionCache* GetSelectionCache() = 0;
    // The session's named selections; null while the session keeps none, which the callers take
    // as a registry without selections.
    virtual ISubstNamedSelections* GetNamedSelections() = 0;
    // Whether a view of that name is defined in the session's configuration.
    virtual bool ViewExists(const char* name) = 0;

protected:
    ~ISessionFolders() = default;
};
