#pragma once
// "___ExportExecute" (argument "data-object [rest]"): writes the export package of a collected
// export data object: a new package folder "<outputDirectory>/<outputFileName>_<UTC time>/"
// (with "_2", "_3", ... after the time when that folder or its archive exists, see
// base/new_folder.h) with VANTREL_Export.ini, the data files of the elements, links
// and history with their mapping schemas; then hands the folder to "___ExportPack" unless the rest
// is the word "-NoPack" alone; then writes the event-log rows of the document files it copied
// (VTL_EXPORT_FILE, kept until then) in one unit, and the entry of the export log. An export that
// fails after making its folder removes it (and the archive packed of it), and leaves no log rows
// of its files and no entry in the export log. The session's calling thread.

#include "functions/framework/public_func_vtl.h"

#include <ctime>

class CExportExecute_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // -1 for a refused call (no working-data context, an empty argument or substitution, no
    // name); 3 for a missing data object or element map, a blank or refused outputDirectory or
    // outputFileName (logged, 7202), a key generator that gives nothing, a package folder that
    // cannot be made or claimed (logged with the reason, 7203; nothing written), each refusal
    // logged also told on the client's status line; 2 for an empty
    // element map; else the first failing data-file or schema writer's result, or the packer's
    // (99, no packer, counts as 0); -2 when the log rows of the copied document files cannot be
    // written (logged with the reason, 7205, and told on the status line).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

    // The clock of the package's time; the system's by default.
    using Clock = std::time_t (*)();
    void SetClock(Clock clock) { m_clock = clock; }

private:
    Clock m_clock = nullptr;
};
