#pragma once
// "___WriteSDF" (SDF, CDF or tab-separated), "___WriteSTD" (the folder's column descriptions)
// and "___WriteRecInfo" (RecInfo): the records of the context's selection, of the whole folder
// or the current record written into a text file with CR LF line ends, the texts as the records
// hold them. Argument "file [options] [cdf|sdf [options]] [field list]". Used on the session's
// calling thread.

#include "exchange/textrecords/write_options.h"
#include "functions/framework/public_func_vtl.h"

// The shared writer of the three functions: 0 done (also with nothing to write); -1 no
// working-data context or folder, refused, an argument whose values cannot be read, or the file
// dialog cancelled or left empty; -2 a file name over 255 characters (nothing written); 2 a CDF,
// tab or RecInfo file that cannot be created; errno for an SDF or STD file that cannot be
// created, EIO for an SDF file whose records cannot be read. A file not created, or whose
// records (any one of them) cannot be read, stays as it was.
int WriteTextRecords(CPublicFuncVTL& function, VTL_DB_WD* context, const char* argument,
                     textrecords::WriterKind kind);

class CWriteSDF_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CWriteSTD_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    // An argument beginning with "__MSK_DB__" is refused with a message (-1).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};

class CWriteRecInfo_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
