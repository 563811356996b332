#pragma once
// "___Prepare" (argument, substituted: options, an input and an output name; builtins::
// ParsePrepareArgs): writes the input file, or the inline text, substituted for the context to
// the output file, replacing it or appending ("-a"), converted from the OEM to the ANSI code
// page on "-c". A file's bytes are written as they come (NUL bytes too); an inline text is
// written as text (each line feed as CR LF) with one line feed after it. 0 done, also for an
// argument that substitutes to nothing (3530); -1 when the input cannot be read, the output
// cannot be written, or a name is too long (3532). Unknown words are logged (3531) and ignored.

#include "functions/framework/public_func_vtl.h"

class CPrepare_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
