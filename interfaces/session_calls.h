#pragma once
// What the session offers lower rooms for calls of functions and procedures: the call depth and
// the break flag, the object model and the built-in function table it owns (with its registry
// of named maps), the procedure call stack and the menu commands. Implemented by the session; used
// on the session's thread.

class CPublicFuncList;
class CMenuCommands;
class INamedMaps;
class CObjectModel;
class CDTY_VTL;
class ITypeModel;
class PROC_CALLSTACK;
struct VTL_DB_WD;

// What a look-up of a client's key found: the element, no element of the key, or nothing
// because a read it needed failed (logged).
enum class ElementLookup { Found, None, ReadFailed };

class ISessionCalls {
public:
    // The nesting depth of public-function calls; DecCallDepth never goes below 0.
    virtual int GetCallDepth() const = 0;
    virtual void IncCallDepth() = 0;
    virtual void DecCallDepth() = 0;
    // The flag a running per-record enumeration tests after each record.
    virtual int GetBreakEnum() const = 0;
    virtual void SetBreakEnum(int set) = 0;
    // Calls a function by name through the object model: its result; -117 without one.
    virtual int DispatchFunction(VTL_DB_WD* context, const char* name, const char* argument,
                                 const char* text) = 0;
    // Whether a function of that name can be called in the context.
    virtual bool FunctionExists(VTL_DB_WD* context, const char* name) = 0;
    // Makes the element that a client's key names (decimal commas read as points) the context's
    // record, as a call with that key does: what was found. Logs nothing itself.
    virtual ElementLookup LookUpElement(VTL_DB_WD* context, const char* key) = 0;
    // The built-in function list by name: the result (99 unknown), whether known, the condition
    // state (-117 unknown).
    virtual int CallInternalFunction(VTL_DB_WD* context, const char* name, const char* argument,
                                     const char* text) = 0;
    virtual bool FindInternalFunction(const char* name) const = 0;
    virtual int CheckInternalFunctionCondition(VTL_DB_WD* context, const char* name,
                                               const char* argument) = 0;
    // The session's built-in function table, as the function list it fills; never null.
    virtual CPublicFuncList* GetInternalFunctions() const = 0;
    // The session's registry of named maps, held by its built-in function "___Map"; null when
    // the table has no such function.
    virtual INamedMaps* GetNamedMaps() const = 0;
    // The session's object model, or null until the login made it; the object model registers
    // itself when it is made and clears the pointer when it goes (the session owns it).
    virtual CObjectModel* GetObjectModel() const = 0;
    virtual void SetObjectModel(CObjectModel* objectModel) = 0;
    // The object model as the script layer asks it, or null until the login made it.
    virtual ITypeModel* GetTypeModel() const = 0;
    // The object model's document-type definitions, or null until the login made it.
    virtual CDTY_VTL* GetDty() const = 0;
    // The procedure call stack; null only once the session's end has begun.
    virtual PROC_CALLSTACK* GetProcCallStack() const = 0;
    // The menu-command table, or null until the login made it.
    virtual CMenuCommands* GetMenuCommands() const = 0;

protected:
    ~ISessionCalls() = default;
};
