#pragma once
// "___PrintStl" (argument, substituted: builtins::ParsePrintStlArgs): prints the part list of the
// context's record through "___Print", in a copy of the context without a view whose selection is
// the list and whose record is the first row, with the argument "<rest> all fixed=<name>": the
// named record <name> (made for the context's folder, removed afterwards) holds the part itself.
// - mode 0: the part's direct children, the rows of the folder "VIEW_XREF_CHILD_PART" with
//   X_PARENT_QELKEY the part's key, sorted by the "-order:" field (an unknown one is logged with
//   3320 and dropped), else by X_POSITION;
// - modes 1 and 2: the structure list or the summed list that the server procedure
//   qel_part_structstl or qel_part_sumstl stores in STL_TMP for the part's key (blank-padded) and
//   the level, reached through "#(YRQSFKT:...)"; the rows of its temporary id in the folder
//   "VIEW_STL_TMP_PART", sorted by SORTNR. A negative level asks the user for one (text
//   "QELS410"). The rows of the temporary id are deleted through "___YrqCmd" on every way out.
// Results: "___Print"'s; -1 without a tagged context, for a blank argument or a condition that
// substitutes to nothing; 2 a keyword without a level word; 3 a level without keyword (3320);
// 4 the level prompt not confirmed; 30 no part key or no temporary id (3321); -2 no named record;
// 0 no selection of the folder; the failing result of putting the part into the named record or
// of opening the folder.

#include "functions/framework/public_func_vtl.h"

class CPrintSTL_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
