#pragma once
// The copy of one element import into the database, as one transaction on one connection of the
// default connection: the marked staged elements (qel_import_element), then the staged links of
// those elements whose both ends now exist in ELEMENT, marked and copied (qel_import_xref), then
// the marked history rows (qel_import_history), and the step "copied" set among the marked
// elements' steps done (QEL_IMP_DONE), but for those the copy left out as conflicts (a row that
// names a table that is no element table: conflict bit 1 of QEL_IMP_STATUS). A failure of any step
// undoes them all, so an import cut short leaves the elements with their links and history wholly
// imported, and known as copied, or not at all. Used on the session's calling thread.

#include "exchange/marked_element_keys.h"

#include <string>

struct ISession;

namespace exchange {

struct ImportCopy {
    std::string elements; // the elements staging table
    std::string links;    // the link staging table; empty when the links take no part
    KeySet keys;          // the marked elements' keys (decimal numbers): their links are copied
    std::string history;  // the history staging table; empty when the history takes no part
};

// 0 when everything was copied and committed; -1, with nothing copied, when a step failed or the
// transaction could not be begun or committed (the reason goes to the error log).
[[nodiscard]] int CopyImportedRows(ISession& session, const ImportCopy& copy);

} // namespace exchange
