#pragma once
// CPublicFuncVTL, the base of every public function: its name (looked up without regard to
// case), registration flags, default argument and text, help text and condition texts, the
// condition state that menus ask for, and the way to the owning table's session. A function
// belongs to one table, which deletes it; it is used on the thread that calls into its session.

#include "interfaces/subst_line_kind.h"
#include "interfaces/substitution_result.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CPublicFuncList;
struct ISession;
class CObjectModel;
class CDTY_VTL;
class IApplicationRole;
class NamedRecordBuffer;
class NamedSelection;
struct VTL_DB_WD;

class CPublicFuncVTL {
public:
    // Registration flags (bits of GetFlags; a function may combine them).
    static constexpr int kNeedsCreateRight = 0x1; // rights letter C
    static constexpr int kNeedsReadRight = 0x2;   // rights letter R
    static constexpr int kNeedsWriteRight = 0x4;  // rights letter W
    static constexpr int kNeedsDeleteRight = 0x8; // rights letter D
    static constexpr int kOwnCondition1 = 0x10;   // answers "check_cond1" itself
    static constexpr int kOwnCondition2 = 0x20;   // answers "check_cond2" itself
    static constexpr int kOwnCondition3 = 0x40;   // answers "check_cond3" itself
    static constexpr int kArgumentRequired = 0x2000;
    static constexpr int kNotForWebServer = 0x4000;

    // Condition-state bits (CheckCondition; a negative state means an unknown function).
    static constexpr int kStateHidden = 0x1;
    static constexpr int kStateDisabled = 0x2;
    static constexpr int kStateChecked = 0x4;
    static constexpr int kStateCondition1 = 0x10;
    static constexpr int kStateCondition2 = 0x20;
    static constexpr int kStateCondition3 = 0x40;
    static constexpr int kStateNotForWebServer = 0x4000;

    // Mode bits of the context (VTL_DB_WD::callFlags) that the condition state reads.
    static constexpr std::uint32_t kModeThroughIdentity = 0x2000;
    static constexpr std::uint32_t kModeMenuState = 0x4000;
    static constexpr std::uint32_t kModeBuildingMenu = 0x8000;
    // The caller hands the function an argument that it substituted already (outside text such
    // as a folder's name among it): a procedure takes it as its arg as it is, without expanding
    // its "$" references again. Only the procedure called with the context takes it so; the
    // procedures that one calls expand theirs as before.
    static constexpr std::uint32_t kModeArgumentIsData = 0x10000;

    // Keeps the name (null as empty), its upper-case copy, length and hash, the flags and the
    // owning table (may be null); all texts empty.
    CPublicFuncVTL(CPublicFuncList* owner, const char* name, int flags);
    virtual ~CPublicFuncVTL();
    CPublicFuncVTL(const CPublicFuncVTL&) = delete;
    CPublicFuncVTL& operator=(const CPublicFuncVTL&) = delete;

    // The function's work. The context may be null or any pointer (tested with as_vtl_db_wd);
    // argument and text may be null.
    virtual int Execute(VTL_DB_WD* context, const char* argument, const char* text) = 0;
    // Appends the name: 0; -1 for an empty name.
    virtual int AddNameTo(std::vector<std::string>& list);
    // Writes "%-32s (L:%2.2d,H:%3.3d) " (name, length, hash modulo 19) unless the name is empty,
    // then "\n": 0; -1 for no stream.
    virtual int Print(FILE* stream);
    // The condition state; the base gives CommonCheckCondition.
    virtual int CheckCondition(VTL_DB_WD* context, const char* argument);
    virtual const char* GetName();
    // Call of the owning table: reaches only that table's functions (99 for a name it lacks, or
    // without a table).
    virtual int CallPublic(VTL_DB_WD* context, const char* name, const char* argument,
                           const char* text);
    // For functions that also serve as substitution functions: a heap text (str_free) and the
    // count of characters consumed after the "#". The base consumes 0 and gives null.
    virtual char* ExecuteStr(VTL_DB_WD* context, const char* text, int* consumed);

    // The condition state from the rights flags, the own conditions, the multi-selection rule,
    // flag 0x4000 and the three condition texts.
    int CommonCheckCondition(VTL_DB_WD* context, const char* argument);

    int GetFlags() const { return m_flags; }
    int GetNameLength() const { return m_nameLength; }
    // The name upper-cased (a to z only): the table's key.
    const char* GetUpperName() const { return m_upperName.c_str(); }
    std::uint32_t GetHash() const { return m_hash; }
    // Null when empty; get_condition also for an index outside 0 to 2.
    const char* get_argDefault() const;
    const char* get_txtDefault() const;
    const char* get_description() const;
    const char* get_condition(int index) const;
    // Each ignores a null or empty text and keeps the old value; set_condition takes the index
    // modulo 3.
    void set_argDefault(const char* text);
    void set_txtDefault(const char* text);
    void set_description(const char* text);
    void set_condition(int index, const char* text);

    // The owning table, and through it its session's services (null without one).
    CPublicFuncList* GetList() const { return m_owner; }
    ISession* GetUser() const;
    CObjectModel* GetObjectModel() const;
    // The object model's document-type definitions (through the table); null without a table
    // or before the login made the object model.
    CDTY_VTL* GetDty() const;
    // The message text of an id from the session's text dictionaries; the id without a session.
    std::string GetText(const char* id) const;
    // The text with the session's environment references, substitution functions and record
    // fields expanded for the context (a null or untagged context substitutes without one); no
    // text for a null text, without a session, or when the substitution gives nothing; failed
    // when a call in it failed (logged).
    SubstitutionResult Substitute(VTL_DB_WD* context, const char* text) const;
    // The same for a line of the kind that is then run (interfaces/subst_line_kind.h): each
    // inserted value enters it as data, and a value the line cannot carry fails it (logged).
    SubstitutionResult Substitute(VTL_DB_WD* context, const char* text, SubstLineKind kind) const;
    // The session's named record buffers and named selections; null without a session.
    NamedRecordBuffer* GetNamedRecordBuffers() const;
    NamedSelection* GetNamedSelections() const;
    IApplicationRole* GetApplicationRole() const;

private:
    std::string m_name;
    std::string m_upperName;
    int m_nameLength;
    std::uint32_t m_hash;
    int m_flags;
    std::string m_argDefault;
    std::string m_txtDefault;
    std::string m_description;
    std::string m_conditions[3];
    CPublicFuncList* m_owner;
};
