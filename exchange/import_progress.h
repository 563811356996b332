#pragma once
// What the element import reads and writes of the staging tables by statement: the staged
// structure of an element (every staged element reachable through staged links, at every level)
// and, for each staged element, the steps of its import done so far, kept in the elements staging
// table's column QEL_IMP_DONE (added by the import execution) as step bits, each set with a bitwise
// OR in a statement of its own, so that a step kept twice, or by two sessions, stays one bit. So a
// run of the element import again over the same staging tables does for each element only the
// steps it lacks. Before an element moves along its Import transition, the status the transition
// leads to is kept with the step in QEL_IMP_TARGET (added with QEL_IMP_DONE): a later run finds
// the move made when the element holds that status. Keys enter statements only as decimal
// numbers, at most kMaxListItems to a statement. A read that fails is the caller's failure: it
// answers nothing, keeping the reason. While an operation unit (database/operation_unit.h) is
// open on the thread for the default connection, the statements run in its transaction, so that
// a step is kept together with the writes it stands for. A local of one element import on the
// session's calling thread.

#include "database/vantrel_connection.h"
#include "exchange/marked_element_keys.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ISession;

namespace exchange {

// The steps of one element's import, in their order; an element either moves along its Import
// transition before the copy (kStepMoved) or takes its staged status after it (kStepStatusSet,
// kStepEntered), and kStepDone ends either way.
enum ImportStep : int {
    kStepMoved = 1,      // moves along its Import transition before the copy (kept, with the
                         // target, before it moves)
    kStepCopied = 2,     // copied with its history and links (in the copy's transaction)
    kStepCalled = 4,     // the configured ImportElement called for it
    kStepLogged = 8,     // its import log row written (or the log event off)
    kStepStatusSet = 16, // its staged status and the default ownership written
    kStepEntered = 32,   // the entry commands of its status run for an import (kept with the
                         // target of its Import transition, before it moves)
    kStepDone = 64,      // every step done
    // Every element of its staged structure has done every step: set on each of them once the
    // last is done, so that a later import of the structure from any of them does nothing.
    kStepStructureDone = 128,
};

// Canonical key -> sum of the steps done.
using StepsByKey = std::map<std::string, int, KeyOrder>;
// Canonical key -> why the staged row is a conflict (never empty).
using ConflictsByKey = std::map<std::string, std::string, KeyOrder>;

// The assignment that sets the bits of steps in QEL_IMP_DONE and keeps the others, in the dialect
// of the connection: a bitwise OR, written as x + steps - (x AND steps) since one dialect has no OR
// operator. A bit that is set already stays as it is.
std::string StepsSet(CVantrelConnection& connection, int steps);

class ImportProgress {
public:
    // The elements staging table and the link staging table (empty when the links take no part).
    ImportProgress(ISession& session, std::string elements, std::string links);

    // Gives the elements staging table its column of the steps done when it lacks it (a table
    // staged before the column was kept); false when the column cannot be found or added.
    bool AddStepsColumn();
    // The canonical keys of the staged elements reachable from the key through staged links of
    // either direction, the key's own among them when it is staged, each with its steps done;
    // each once, however the links loop. Nothing when a read fails.
    std::optional<StepsByKey> Structure(const std::string& key);
    // The steps done of each staged key of the set; nothing when a read fails.
    std::optional<StepsByKey> Done(const KeySet& keys);
    // True when the staged row of the key holds kStepStructureDone. False when it does not, and
    // also when it cannot be read, without a report: a caller then goes on to the reads that tell
    // why (a table staged before the column of the steps was kept reads so until it gains it).
    bool StructureArrived(const std::string& key);
    // Sets the bits of the steps for the key, keeping those set; with a target, keeps it in the
    // same statement as the status the element's Import transition leads to. False, with the
    // failure kept and reported, when the write fails.
    [[nodiscard]] bool Record(const std::string& key, int steps, const std::string& target = "");
    // The status kept for the key by Record; empty when none was kept or it cannot be read.
    std::string Target(const std::string& key);
    // The staged elements of the keys that the check found to be conflicts (bit 1 of
    // QEL_IMP_STATUS), which the copy leaves out, each with its description; nothing when a read
    // fails.
    std::optional<ConflictsByKey> ElementConflicts(const KeySet& keys);
    // The same of the staged links with an end among the keys; none without the link staging
    // table.
    std::optional<ConflictsByKey> LinkConflicts(const KeySet& keys);
    // The marked rows of the history staging table that the copy left out, each with the
    // description it wrote; nothing when a read fails.
    std::optional<ConflictsByKey> HistoryConflicts(const std::string& history);
    // Sets the step kStepStructureDone on each key, keeping its other steps. False, with the
    // failure kept and reported, when a write fails.
    [[nodiscard]] bool RecordStructureDone(const KeySet& keys);
    // Why the last read or change that failed did: the server's message.
    const std::string& Failure() const { return m_failure; }

private:
    // The operation unit's connection when one is open on the thread, else its own.
    _Connection* Connection();
    // The conflicts among the rows of the staging table that the condition on the keys' list
    // selects, the list standing in it where "{}" does.
    std::optional<ConflictsByKey> Conflicts(const std::string& table, const KeySet& keys,
                                            const std::string& condition);
    // The rows of the query; nothing, with the failure kept and reported, when it fails.
    std::optional<std::vector<std::vector<std::string>>> Rows(const std::string& query);

    ISession& m_session;
    std::string m_elements;
    std::string m_links;
    CVantrelConnection m_connection;
    std::string m_failure;
};

} // namespace exchange
