#pragma once
// What the element import reads and writes of the staging tables by statement: the staged
// structure of an element (every staged element reachable through staged links, at every level)
// and, for each staged element, the steps of its import done so far, kept in the elements staging
// table's column QEL_IMP_DONE (added by the import execution) as a sum of step bits. So a run of
// the element import again over the same staging tables does for each element only the steps it
// lacks. Keys enter statements only as decimal numbers. Statements that fail are logged; a
// local of one element import on the session's calling thread.

#include "database/vantrel_connection.h"
#include "exchange/marked_element_keys.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct ISession;

namespace exchange {

// The steps of one element's import, in their order; an element either moves along its Import
// transition before the copy (kStepMoved) or takes its staged status after it (kStepStatusSet,
// kStepEntered), and kStepDone ends either way.
enum ImportStep : int {
    kStepMoved = 1,      // moves along its Import transition before the copy (kept before it moves)
    kStepCopied = 2,     // copied with its history and links (in the copy's transaction)
    kStepCalled = 4,     // the configured ImportElement called for it
    kStepLogged = 8,     // its import log row written (or the log event off)
    kStepStatusSet = 16, // its staged status and the default ownership written
    kStepEntered = 32,   // the entry commands of its status run for an import
    kStepDone = 64,      // every step done
};

using KeySet = std::set<std::string, KeyOrder>;

// The keys joined by ",".
std::string KeyList(const KeySet& keys);

class ImportProgress {
public:
    // The elements staging table and the link staging table (empty when the links take no part).
    ImportProgress(ISession& session, std::string elements, std::string links);

    // The canonical keys of the staged elements reachable from the key through staged links of
    // either direction, the key's own among them when it is staged, each with its steps done;
    // each once, however the links loop.
    std::map<std::string, int, KeyOrder> Structure(const std::string& key);
    // The steps done of each staged key of the list (canonical key -> sum of steps).
    std::map<std::string, int, KeyOrder> Done(const std::string& keyList);
    // Writes the steps done of the key.
    void Record(const std::string& key, int steps);

private:
    // The rows of the query; none, with the failure reported, when it fails.
    std::vector<std::vector<std::string>> Rows(const std::string& query);

    ISession& m_session;
    std::string m_elements;
    std::string m_links;
    CVantrelConnection m_connection;
};

} // namespace exchange
