// The table of the general condition functions (text comparisons, conversions and times, file
// tests, the session's processes, groups and client, the replication predicates), registered
// before the context and field tables in this order.
#include "script/cond_func_registry.h"
#include "script/cond_general_handlers.h"

namespace {

using namespace script::general;

// A function is identified by name and argument count together, so isReplOriginal, isReplSync,
// isReplConfig, isReplSyncOnSite and isReplSiteExcluded each have two rows with separate handlers.
// A lookup with count -1 takes the first row of the name: for isReplSyncOnSite that is the form
// with one argument. CR and crdynamic are two names for one handler. The handlers for empty,
// strlen and strchr are written with their namespace because functions of the same name exist
// globally. Names are compared with case, so INT can't be called as int.
const CondFuncDef kGeneralTable[] = {
    {"exist", 1, cond_handler(exist)},
    {"comp", 2, cond_handler(comp)},
    {"wcomp", 2, cond_handler(wcomp)},
    {"ncomp", 3, cond_handler(ncomp)},
    {"empty", 1, cond_handler(script::general::empty)},
    {"isdefined", 1, cond_handler(isdefined)},
    {"eq", 2, cond_handler(eq)},
    {"gt", 2, cond_handler(gt)},
    {"lt", 2, cond_handler(lt)},
    {"ge", 2, cond_handler(ge)},
    {"le", 2, cond_handler(le)},
    {"ne", 2, cond_handler(ne)},
    {"aeq", 2, cond_handler(aeq)},
    {"agt", 2, cond_handler(agt)},
    {"alt", 2, cond_handler(alt)},
    {"age", 2, cond_handler(age)},
    {"ale", 2, cond_handler(ale)},
    {"ane", 2, cond_handler(ane)},
    {"xexist", 1, cond_handler(xexist)},
    {"fileinuse", 1, cond_handler(fileinuse)},
    {"INT", 1, cond_handler(INT)},
    {"DOUBLE", 1, cond_handler(DOUBLE)},
    {"TIME", 1, cond_handler(TIME)},
    {"UTCSystem", 0, cond_handler(UTCSystem)},
    {"UTCFile", 1, cond_handler(UTCFile)},
    {"UTC", 1, cond_handler(UTC)},
    {"strUTC", 1, cond_handler(strUTC)},
    {"localUTC", 1, cond_handler(localUTC)},
    {"gmUTC", 1, cond_handler(gmUTC)},
    {"compFileSize", 2, cond_handler(compFileSize)},
    {"compFileDate", 2, cond_handler(compFileDate)},
    {"compFileBin", 2, cond_handler(compFileBin)},
    {"FileSize", 1, cond_handler(FileSize)},
    {"FileDate", 1, cond_handler(FileDate)},
    {"FileReadAccess", 1, cond_handler(FileReadAccess)},
    {"FileWriteAccess", 1, cond_handler(FileWriteAccess)},
    {"strlen", 1, cond_handler(script::general::strlen)},
    {"substr", 3, cond_handler(substr)},
    {"strchr", 2, cond_handler(script::general::strchr)},
    {"strprep", 1, cond_handler(strprep)},
    {"envprep", 1, cond_handler(envprep)},
    {"CR", 1, cond_handler(CR)},
    {"calldbpproc", 3, cond_handler(calldbpproc)},
    {"gethisat", 2, cond_handler(gethisat)},
    {"crdynamic", 1, cond_handler(CR)},
    {"crstatic", 1, cond_handler(crstatic)},
    {"LastCreatedProcessRunning", 0, cond_handler(LastCreatedProcessRunning)},
    {"LastCreatedProcessWait", 1, cond_handler(LastCreatedProcessWait)},
    {"isMemberOfGroup", 1, cond_handler(isMemberOfGroup)},
    {"GetDiskFreeSpace", 1, cond_handler(GetDiskFreeSpace)},
    {"isBreakEnum", 0, cond_handler(isBreakEnum)},
    {"BreakEnumDialogVisible", 0, cond_handler(BreakEnumDialogVisible)},
    {"isReplicate", 0, cond_handler(isReplicate)},
    {"isReplOriginal", 0, cond_handler(isReplOriginal)},
    {"isReplSync", 0, cond_handler(isReplSync)},
    {"isReplProcessing", 0, cond_handler(isReplProcessing)},
    {"isReplOutOfDate", 0, cond_handler(isReplOutOfDate)},
    {"isReplOriginal", 1, cond_handler(isReplOriginalN)},
    {"isReplSync", 1, cond_handler(isReplSyncN)},
    {"isReplSyncOnSite", 1, cond_handler(isReplSyncOnSite)},
    {"isReplSyncOnSite", 2, cond_handler(isReplSyncOnSiteN)},
    {"isReplConfig", 0, cond_handler(isReplConfig)},
    {"isReplConfig", 1, cond_handler(isReplConfigN)},
    {"isReplSiteExcluded", 1, cond_handler(isReplSiteExcluded)},
    {"isReplSiteExcluded", 2, cond_handler(isReplSiteExcludedN)},
    {"isReplOriginalOnSite", 1, cond_handler(isReplOriginalOnSite)},
    {"isReplSiteInDistribution", 1, cond_handler(isReplSiteInDistribution)},
    {"isReplTransfering", 0, cond_handler(isReplTransfering)},
};

} // namespace

// Lies outside the unnamed namespace because condfunc_register_builtins calls it from another
// source file, while the table itself stays private to this one. That caller registers these rows
// after TRACE, so a row repeating TRACE with one argument would never be found by lookup.
std::span<const CondFuncDef> condfunc_general_table() {
    // The span takes its length from the array, so a new row needs no count to be updated. It
    // refers to the static array without copying it and stays valid for as long as the process
    // runs.
    return kGeneralTable;
}
