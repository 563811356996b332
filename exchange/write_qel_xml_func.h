#pragma once
// "___WriteQelXml" (argument "map file function [further text]"): writes an export data file.
// It makes the session's current XML export document for the file, calls the function for every
// record the named map lists, in the record's own context (the function writes the record with
// "___RecordBuffer writeXml" or "writeXmlBase"), reports its progress to "___Statusbar" and
// closes the document. Used on the session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CWriteQelXml_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // The map's entries are visited in key order on a copy (the function may change the map);
    // a key is a record id, a value a name (element type or folder) and a flag character, which
    // with the further text is the function's argument; the call's text is its text. Entries
    // whose name, folder or record cannot be had are passed over. The result of the last call
    // (the first one not 0 ends the walk; 0 after none); -1 without a working-data context, and
    // inside a record function of a running "___WriteQelXml" of the session (logged, 1011);
    // 3 for an empty argument or substitution, or a missing word; 2 for a missing or empty map;
    // 4 when the file cannot be created or written (logged).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

private:
    // Set while the function walks a map: a record function's own "___WriteQelXml" would replace
    // the document this one still writes.
    bool m_running = false;
};
