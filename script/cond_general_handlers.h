#pragma once
// The handlers of the general condition-function table, grouped by the file that holds them; the
// table in cond_general_funcs.cpp registers them. Each follows the handler contract of the
// condition-function registry and keeps no state of its own.

#include "script/cond_func_registry.h"

namespace script::general {

// Texts: comparisons, tests and pieces (cond_text_funcs.cpp).
int comp(EvalState* state, const ExprNode* a, const ExprNode* b);
int wcomp(EvalState* state, const ExprNode* pattern, const ExprNode* text);
int ncomp(EvalState* state, const ExprNode* a, const ExprNode* b, const ExprNode* n);
int empty(EvalState* state, const ExprNode* x);
int isdefined(EvalState* state, const ExprNode* name);
int eq(EvalState* state, const ExprNode* a, const ExprNode* b);
int gt(EvalState* state, const ExprNode* a, const ExprNode* b);
int lt(EvalState* state, const ExprNode* a, const ExprNode* b);
int ge(EvalState* state, const ExprNode* a, const ExprNode* b);
int le(EvalState* state, const ExprNode* a, const ExprNode* b);
int ne(EvalState* state, const ExprNode* a, const ExprNode* b);
int aeq(EvalState* state, const ExprNode* a, const ExprNode* b);
int agt(EvalState* state, const ExprNode* a, const ExprNode* b);
int alt(EvalState* state, const ExprNode* a, const ExprNode* b);
int age(EvalState* state, const ExprNode* a, const ExprNode* b);
int ale(EvalState* state, const ExprNode* a, const ExprNode* b);
int ane(EvalState* state, const ExprNode* a, const ExprNode* b);
int strlen(EvalState* state, const ExprNode* s);
int substr(EvalState* state, const ExprNode* s, const ExprNode* start, const ExprNode* length);
int strchr(EvalState* state, const ExprNode* s, const ExprNode* c);
int strprep(EvalState* state, const ExprNode* s);
int envprep(EvalState* state, const ExprNode* s);

// Files and the disk (cond_file_funcs.cpp).
int exist(EvalState* state, const ExprNode* path);
int xexist(EvalState* state, const ExprNode* pattern);
int fileinuse(EvalState* state, const ExprNode* path);
int UTCFile(EvalState* state, const ExprNode* path);
int compFileSize(EvalState* state, const ExprNode* a, const ExprNode* b);
int compFileDate(EvalState* state, const ExprNode* a, const ExprNode* b);
int compFileBin(EvalState* state, const ExprNode* a, const ExprNode* b);
int FileSize(EvalState* state, const ExprNode* path);
int FileDate(EvalState* state, const ExprNode* path);
int FileReadAccess(EvalState* state, const ExprNode* path);
int FileWriteAccess(EvalState* state, const ExprNode* path);
int GetDiskFreeSpace(EvalState* state, const ExprNode* path);

// Conversions and times (cond_time_funcs.cpp).
int INT(EvalState* state, const ExprNode* x);
int DOUBLE(EvalState* state, const ExprNode* x);
int TIME(EvalState* state, const ExprNode* x);
int UTCSystem(EvalState* state);
int UTC(EvalState* state, const ExprNode* x);
int strUTC(EvalState* state, const ExprNode* x);
int localUTC(EvalState* state, const ExprNode* x);
int gmUTC(EvalState* state, const ExprNode* x);

// The session: rights, public functions, history, processes, groups, the client
// (cond_session_funcs.cpp).
int CR(EvalState* state, const ExprNode* rights);
int crstatic(EvalState* state, const ExprNode* rights);
int calldbpproc(EvalState* state, const ExprNode* function, const ExprNode* argument,
                const ExprNode* result);
int gethisat(EvalState* state, const ExprNode* position, const ExprNode* expression);
int LastCreatedProcessRunning(EvalState* state);
int LastCreatedProcessWait(EvalState* state, const ExprNode* milliseconds);
int isMemberOfGroup(EvalState* state, const ExprNode* groups);
int isBreakEnum(EvalState* state);
int BreakEnumDialogVisible(EvalState* state);

// The replication predicates (cond_repl_funcs.cpp); an N form takes the file number first.
int isReplicate(EvalState* state);
int isReplOriginal(EvalState* state);
int isReplOriginalN(EvalState* state, const ExprNode* n);
int isReplSync(EvalState* state);
int isReplSyncN(EvalState* state, const ExprNode* n);
int isReplProcessing(EvalState* state);
int isReplOutOfDate(EvalState* state);
int isReplSyncOnSite(EvalState* state, const ExprNode* site);
int isReplSyncOnSiteN(EvalState* state, const ExprNode* n, const ExprNode* site);
int isReplConfig(EvalState* state);
int isReplConfigN(EvalState* state, const ExprNode* n);
int isReplSiteExcluded(EvalState* state, const ExprNode* site);
int isReplSiteExcludedN(EvalState* state, const ExprNode* n, const ExprNode* site);
int isReplOriginalOnSite(EvalState* state, const ExprNode* site);
int isReplSiteInDistribution(EvalState* state, const ExprNode* site);
// Whether the context's record has a FILE_ORIG_TO: FALSE without record or session.
int isReplTransfering(EvalState* state);

} // namespace script::general
