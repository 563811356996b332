#pragma once
// "___EditFilter" (argument, substituted for a tagged context: an optional dialog name, default
// "ExtendedSearch", and the option "-P"/"-p"): opens the client's extended-search dialog with a
// new filter record of the folder "Folder_FolderStructure", entity type "QEL.FOLDER". When the
// context's record is itself a folder record ("QEL.FOLDER", not a type below it) the new record
// is its duplicate with its values, and loses its key unless "-P" keeps it. Without the folder
// or the new record the dialog opens without one. The client's result.

#include "functions/framework/public_func_vtl.h"

class CExtendedSearch_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
