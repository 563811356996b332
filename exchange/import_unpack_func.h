#pragma once
// "___ImportUnPack" (argument: an import map's name, then the execution's options "-noshow" and
// "-silent", as "___ImportExecute" reads them): unpacks the package that the map's
// ImportPackageFile names when it is a zip archive (extension "zip" in any case), with the
// archive library, into a folder beside it named after the archive without its extension (made
// when missing, same-named files replaced, never a folder by a file), and then names that
// folder's VANTREL_Export.ini under ImportPackageFile. The archive is unpacked into a new folder
// of its own first and moved into place, whole or not at all, only when it holds the package
// ini, so that a refused archive leaves the package folder as it was. Each refusal is told as
// the import tells its refusals (with "-silent", without a message box), with its reason in
// words. Used on the session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CImportUnPack_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // 0 unpacked, and for a path that is no archive; -1 without a context, map or
    // ImportPackageFile, for a double quote in the path and when the library cannot be had; -3
    // no such archive; 2 an archive without VANTREL_Export.ini at its top; else the library's
    // answer (-3 damaged, -4 not written, -5 an unsafe entry, nothing written); -4 also when the
    // unpacked package cannot be moved into the package folder (a file of it would replace a
    // folder there), the reason naming where a replaced file is kept that could not be put back.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
