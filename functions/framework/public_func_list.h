#pragma once
// CPublicFuncList, a table of public functions by upper-case name in 19 hashed buckets, and the
// call path every public function runs through: lookup, refusals, default argument and text,
// the session's call depth and call trace, Execute and the session variable Errorlevel. The
// table owns its functions. It belongs to one session and is used on that session's calling
// thread; nothing here locks.

#include "functions/framework/pubfunc_hash.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class CPublicFuncVTL;
struct ISession;
class CObjectModel;
class CDTY_VTL;
struct VTL_DB_WD;

class CPublicFuncList {
public:
    // Result of Call for a name the table does not hold, and of CheckCondition.
    static constexpr int kUnknownName = 99;
    static constexpr int kUnknownCondition = -117;
    // Results of refused calls and of a function that threw.
    static constexpr int kRefusedArgument = -1;
    static constexpr int kRefusedWebServer = -100;
    static constexpr int kFunctionThrew = -10000;
    // The session's call depth at which Call refuses further calls (log 5154).
    static constexpr int kMaxCallDepth = 256;
    static constexpr int kRefusedDepth = -1;

    // 19 empty buckets; the owner session may be null (then nothing is counted or traced).
    explicit CPublicFuncList(ISession* owner);
    // Deletes every function of the table.
    virtual ~CPublicFuncList();
    CPublicFuncList(const CPublicFuncList&) = delete;
    CPublicFuncList& operator=(const CPublicFuncList&) = delete;

    // The function of that name, case ignored; null for a null or empty name or an unknown one.
    virtual CPublicFuncVTL* Find(const char* name);
    // Runs the function (context, argument and text may be null): its result, stored in the
    // session variable Errorlevel; 99 (log 5200) for an unknown name, -1 (log 5154) for a null
    // argument to a function that requires one or at the call-depth limit, -100 (log 5154) in
    // the web-server role for a function not made for it; refusals leave Errorlevel alone.
    // A function that throws gives -10000.
    virtual int Call(VTL_DB_WD* context, const char* name, const char* argument, const char* text);
    // Splits "name", "name(argument)" or "name argument..." and calls it with no text; -1 for a
    // null or blank line or name.
    virtual int CallCommandLine(VTL_DB_WD* context, const char* line);
    // The function's condition state (a null or empty argument gets the default argument);
    // -117 (log 5201) for an unknown name.
    virtual int CheckCondition(VTL_DB_WD* context, const char* name, const char* argument);
    // Print into the file (replaced): Print's result; -1 when it cannot be opened.
    virtual int DumpToFile(const char* path);
    // Every function's AddNameTo, bucket by bucket in name order: 0.
    virtual int CollectNames(std::vector<std::string>& list);
    // PrintHeader, then every function's Print in the same order: 0; -1 for no stream.
    virtual int Print(FILE* stream);
    // Written before the functions; the base writes nothing.
    virtual int PrintHeader(FILE* stream);

    // Takes the function: 0; -1 for a null function or a name the table holds already (the
    // caller keeps the object).
    int add(CPublicFuncVTL* function);
    ISession* GetOwner() const { return m_owner; }
    // Sets the owner only while none is set.
    void SetOwner(ISession* owner);
    // The owner session's object model, document types and message texts (none, none and the
    // id itself without an owner).
    CObjectModel* GetObjectModel() const;
    CDTY_VTL* GetDty() const;
    std::string GetText(const char* id) const;

    // The owner session's count of public-function calls in progress (0 without an owner).
    int GetCallDepth() const;
    void IncCallDepth();
    // Never below 0.
    void DecCallDepth();

private:
    using Bucket = std::map<std::string, CPublicFuncVTL*, std::less<>>;
    std::array<Bucket, kPubFuncBuckets> m_buckets;
    ISession* m_owner;
};
