#pragma once
// What the session offers lower rooms of its environment: the environment dictionary, "$"
// expansion and the substitution lists, the ini file, the components of the user's configuration
// profile, the text dictionary, the product texts and the record of the last process started.
// Implemented by the session. Heap texts returned are the caller's to free.

#include "interfaces/subst_line_kind.h"
#include "interfaces/substitution_result.h"
#include "platform/com/com_ptr.h"

#include <string>

struct IConfigurationComponent;
class IniFile;
class LastCreatedProcess;
class QELENV;
struct VTL_DB_WD;

class ISessionEnvironment {
public:
    // The session's environment dictionary.
    virtual QELENV& GetEnvironment() = 0;
    // The value of the session variable, empty when it is unset.
    virtual std::string GetEnvString(const char* name) const = 0;
    // A new heap text: the text with its "$" references expanded by the environment.
    virtual char* SubstituteEnv(const char* text) const = 0;
    // The text run through the normal substitution list for the working-data context: no text
    // for a null text, failed when one of its calls failed (a read or write the call needed
    // failed, logged): a text with a call left unresolved is never used as if the call had no
    // value.
    virtual SubstitutionResult SubstituteFunctions(VTL_DB_WD* context, const char* text) = 0;
    // The same for a line of the kind that is then run: each inserted value enters it as data of
    // its syntax, and a value it cannot carry fails the text as a failed call does (logged 4714
    // with the reason).
    virtual SubstitutionResult SubstituteFunctions(VTL_DB_WD* context, const char* text,
                                                   SubstLineKind kind) = 0;
    // A new heap text, or null when the list gives no text: the text run through the
    // database-specific substitution list for the working-data context.
    virtual char* SubstituteDBSpec(VTL_DB_WD* context, const char* text) = 0;
    // The session's ini file, or null.
    virtual IniFile* GetIniFile() const = 0;
    // A new reference to a component of the user's configuration profile: "Root" the profile
    // root, any other name its child of that name (super components included); null for a null
    // or empty name, before the login and for a missing component.
    virtual CComPtr<IConfigurationComponent> GetConfigComponent(const char* name) = 0;
    // The text of a message id from the session's text dictionary (the id itself when unknown).
    virtual std::string GetUtexText(const char* id) const = 0;
    // A new heap text (mem_free) with every known "#Tx" text id replaced by its text; null for
    // an empty text.
    virtual char* ExpandUtexTexts(const char* text) const = 0;
    // The product text of an id (base/product_identity.h).
    virtual std::string GetProductInfo(int id) const = 0;
    // The record of the last process the session started, made on first use; null only when it
    // cannot be made.
    virtual LastCreatedProcess* GetLastCreatedProcess() = 0;

protected:
    ~ISessionEnvironment() = default;
};
