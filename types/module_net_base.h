#pragma once
// CModuleNetBase, the callback state of a .NET module: the context of the module's function call
// in progress (null between calls), its session and the thread the call runs on. The plug-in's
// callback object names it by a number; CallInProgress finds it only on the thread of its call in
// progress, so that a callback object used between calls, after its module is gone or from a
// thread of the plug-in's own touches no context. SetContext, Substitute and CallFunction run on
// the call's thread; a process-wide registry (under a mutex) maps the numbers.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct ISession;
struct VTL_DB_WD;

class CModuleNetBase {
public:
    // No context; registered under a new number.
    CModuleNetBase();
    ~CModuleNetBase();
    CModuleNetBase(const CModuleNetBase&) = delete;
    CModuleNetBase& operator=(const CModuleNetBase&) = delete;

    // The number the plug-in's callback object carries.
    std::int64_t GetNumber() const { return m_number; }

    // Returns the previous context. A tagged context becomes the current one, its session the
    // current session and the calling thread the call's thread; null clears all three (no call in
    // progress); any other pointer changes nothing.
    VTL_DB_WD* SetContext(VTL_DB_WD* context);
    // 0 with the text expanded through the current context (VTL_DB_WD::substitute); -1 with an
    // empty output when that gives nothing or there is no context.
    int Substitute(const char* text, std::string& out);
    // A non-empty argument run through the session's substitution functions first, then the
    // object model's CallFunction with the current context and an empty text: its result; -1
    // without a context or an object model.
    int CallFunction(const char* name, const char* argument);

    // The callback state of that number when its call is in progress on the calling thread;
    // null otherwise.
    static CModuleNetBase* CallInProgress(std::int64_t number);

private:
    VTL_DB_WD* m_context = nullptr;
    ISession* m_session = nullptr;
    std::atomic<std::thread::id> m_callThread{};
    std::int64_t m_number;
};
