#pragma once
// "___ReadRecInfo" (argument "command;files;update|__DELETE__;insert;third;pre=;do=;post="):
// reads a RecInfo, SDF or CDF file record by record into a new record of the context's folder
// and inserts, updates or deletes the stored record of each, or runs a command instead, with
// pre- and post-commands per record; the counters "RecIn_Deleted", "RecIn_Inserted",
// "RecIn_Updated" and "RecIn_RecCount" go into the session environment. Used on the session's
// calling thread.

#include "functions/framework/public_func_vtl.h"

class CReadRecInfo_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // Every record read is gone over whatever the one before gave. The first non-zero result of
    // a record (its action's, or its pre- or post-command's) is answered; when each gave 0: 0
    // when a record was inserted or updated (delete mode: every record read was deleted), 30
    // when none was. -1 for an empty argument or no working-data context; -8 without a folder;
    // -2 when the reader cannot be made. A record whose values are all blank is not inserted
    // (its result -1); one whose stored record cannot be looked up is neither inserted nor
    // updated (3; deleted: 1).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
