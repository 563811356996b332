#pragma once
// The structure walk of a named selection: for each record of the selection and, depth first, for
// each element linked below it (rows of the folder "XREF_ELEMENT" whose PARENT_QELKEY is the
// element's QELKEY; the children read from the descend folder by their QELKEY), a function is
// called after those of the element's children; a "down" function, called before them, decides
// whether they are visited. Every record is handled once per walk; a walk descends at most
// kEnumStructMaxDepth levels below its roots. Calls go through the session's dispatch; runs on
// the calling thread of the context's session.

#include "platform/com/hresult.h"
#include "platform/com/win_types.h"

#include <unordered_set>

struct ISession;
struct IVantrelFolder;
struct VTL_DB_WD;

// As deep as the framework lets function calls nest.
inline constexpr int kEnumStructMaxDepth = 256;

// The record ids one walk has handled, roots and descendants alike.
using VisitedRecords = std::unordered_set<LONG>;

// False when the id was handled already; else it is noted and true.
bool VisitOnce(VisitedRecords& visited, LONG recordId);

// Walks the named selection (a clone of it): pre, when given, once before in the caller's context
// (the arguments as argument, an empty text); then each root in a child context holding it, until
// an element answers other than 0; post, when given, once after, like pre. The break flag is
// cleared before the roots and after. 0 when the walk went through, 1 when a break was asked
// for, -1 when an element's function failed or a root, the links of an element or a linked
// element cannot be read (logged; the walk ends there), and -1 (calling nothing) without a
// working-data context with a session, for an empty name or function, a missing named selection
// (logged) or an empty one.
int Selection_EnumStruct(VTL_DB_WD* context, const char* name, const char* function,
                         const char* pre, const char* down, const char* post,
                         const char* arguments);

// Walks the element that is the context's record, depth levels below the roots: 0 handled (or
// handled before), 1 a break was asked for (after the down function, or after an element
// function that failed), -1 the element function failed, the element, its links or a linked
// element cannot be read (logged 3689; its function is not called), or it lies deeper than
// kEnumStructMaxDepth (logged, 3689; nothing of that branch is called). An element
// function answering other than 0 is logged (3689) when the session's trace mask has all of 0x2C.
int call_pub_func_for_each_selection_element(VTL_DB_WD* context, const char* function,
                                             const char* down, const char* arguments,
                                             VisitedRecords& visited, int depth);

// The folder in which the context's element looks for its children: the folder its entity type's
// symbol "IdentityFolder" names, else "BaseFolder", else the context's own folder. S_OK with a
// reference for the caller; E_FAIL (null) without any.
HRESULT GetDescendFolder(VTL_DB_WD* context, IVantrelFolder** folder);
// The session's folder that the entity type's symbol (searched up the type's parents) names:
// E_FAIL when the type has no such symbol, else the session's GetFolder result.
HRESULT GetFolderOfTypeSymbol(ISession* session, const char* entityType, const char* symbol,
                              IVantrelFolder** folder);
