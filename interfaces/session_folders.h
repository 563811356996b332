#pragma once
// What the session offers lower rooms of its folders: the open folders by upper-cased name and
// the recursive lock that guards them, a ready folder by name, the selection cache, the named
// selections and named record buffers, and the view definitions. Implemented by the session.

#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_ptr.h"

#include <map>
#include <mutex>
#include <string>

class CSelectionCache;
class ISubstNamedSelections;
class NamedRecordBuffer;
class NamedSelection;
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
    // The session's named selections as the substitution functions ask them; never null.
    virtual ISubstNamedSelections* GetNamedSelections() = 0;
    // The session's registries of named selections and of named record buffers, made with the
    // session and kept for its life; never null.
    virtual NamedSelection* GetNamedSelectionRegistry() = 0;
    virtual NamedRecordBuffer* GetNamedRecordBuffers() = 0;
    // Whether a view of that name is defined in the session's configuration.
    virtual bool ViewExists(const char* name) = 0;

protected:
    ~ISessionFolders() = default;
};
