#pragma once
// The argument lines of the table and relation loops taken apart:
//   "___ForTable":        [-v...] [-r...] db=FOLDER [-v...] [-r...] function [rest of line]
//   relation functions:   db=[FOLDER] criterion function [rest of line]
// Words are split as getnextarg splits them (white space outside quotes and parentheses, quotes
// removed); the folder after "db=" (when not empty), the criterion and the function name are
// substituted, the rest is kept as written from its first non-blank character. Plain functions;
// any thread.

#include "functions/builtins/word_substitution.h"

#include <string>

namespace builtins {

struct LoopArguments {
    std::string folder; // empty: none given (the relation loops then use the context's folder)
    std::string criterion;
    std::string function;
    std::string rest;
};

} // namespace builtins

// Words beginning with "-v" or "-r" are skipped anywhere before the function. Until the folder is
// read, a word must begin with "db=" (any case); "db=" alone names the context's folder
// (contextFolder, null without a working-data context). 0, or -2 for "db=" alone without a
// context, -3 for another word where the folder belongs. A line that ends early leaves the parts
// after it empty.
int ForTable_ParseArgs(const char* argument, const char* contextFolder,
                       const builtins::WordSubstitution& substitute, builtins::LoopArguments& out);
// 0, or -3 when the first word does not begin with "db=" (any case). A line that ends early
// leaves the parts after it empty. The criterion, an SQL condition, is substituted by
// substituteCriterion when one is given (each value then enters it as SQL data).
int ForRela_ParseArgs(const char* argument, const builtins::WordSubstitution& substitute,
                      builtins::LoopArguments& out,
                      const builtins::WordSubstitution* substituteCriterion = nullptr);
