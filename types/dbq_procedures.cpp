/*
 * Builds one procedure from its header record and the statement records behind it, and appends it
 * to the context. read_list, read_statement and read_operands call each other, so nesting in the
 * file becomes recursion and each block or branch fills a list of its own. A list ends at an end
 * mark or at a record that belongs to something else, which is pushed back for the next
 * dbq_read_record.
 */
#include "types/dbq_procedures.h"

#include "base/error_log.h"
#include "script/vtl_db_wd.h"
#include "types/procedure_list.h"

#include <string>
#include <utility>

namespace {

// What one statement read gave besides an error.
enum class Read { Statement, Nothing, ListEnd };

int read_statement(DbqReader* reader, ProcStatementList& list, int depth, Read& outcome);

// Reads statements into the list until the list ends.
int read_list(DbqReader* reader, ProcStatementList& list, int depth) {
    for (;;) {
        Read outcome = Read::Nothing;
        const int result = read_statement(reader, list, depth, outcome);
        if (result != 0 || outcome == Read::ListEnd)
            return result;
    }
}

// Reads exactly one statement as a branch or loop body; a list end leaves it empty.
int read_branch(DbqReader* reader, ProcStatementList& branch, int depth) {
    // The outcome is not passed on. If the branch met a record that was pushed back, the enclosing
    // read_list reads the same record again and ends on it too.
    Read outcome = Read::Nothing;
    return read_statement(reader, branch, depth, outcome);
}

int read_texts(DbqReader* reader, std::string& a, std::string& b, std::string& c) {
    if (dbq_get_text(reader, a) != 0 || dbq_get_text(reader, b) != 0 ||
        dbq_get_text(reader, c) != 0)
        return kDbqShortBody;
    return 0;
}

// The operands of a statement of type 1 to 9, nested statements read after its own fields.
int read_operands(DbqReader* reader, ProcStatement& statement, int depth) {
    switch (statement.type) {
    case kProcCall:
        return read_texts(reader, statement.target, statement.argument, statement.text);
    case kProcBlock:
        return read_list(reader, statement.body, depth + 1);
    case kProcIf:
        if (dbq_get_text(reader, statement.condition) != 0)
            return kDbqShortBody;
        // Both branches are read unconditionally, so an if without an else still needs a record in
        // that place; kDbqEmptyStatement leaves elseBody empty.
        if (const int result = read_branch(reader, statement.body, depth + 1); result != 0)
            return result;
        return read_branch(reader, statement.elseBody, depth + 1);
    case kProcWhile:
    case kProcUntil:
        if (dbq_get_text(reader, statement.condition) != 0)
            return kDbqShortBody;
        return read_branch(reader, statement.body, depth + 1);
    case kProcReturn:
        return dbq_get_text(reader, statement.value);
    default:
        return 0;
    }
}

// The version (at most 1) and kind that open a statement or procedure record: 0, or the error.
int read_head(DbqReader* reader, unsigned& kind) {
    unsigned version = 0;
    if (dbq_get_u16(reader, version) != 0)
        return kDbqShortBody;
    if (version > 1)
        return kDbqTooNew;
    return dbq_get_u16(reader, kind) != 0 ? kDbqShortBody : 0;
}

int read_statement(DbqReader* reader, ProcStatementList& list, int depth, Read& outcome) {
    // Checked before the record is read, so that nesting in the file cannot recurse without bound.
    // The procedure's own list is depth 1 and each block or branch adds one: depth 1024 is still
    // read, 1025 fails.
    if (depth > kDbqMaxNesting)
        return kDbqInternal;
    if (const int result = dbq_read_record(reader); result != 0)
        return result;
    const int type = dbq_record_type(reader);
    if (type == kDbqDescription) {
        outcome = Read::Nothing;
        return 0;
    }
    if (type != kDbqStatement) {
        dbq_push_back(reader);
        outcome = Read::ListEnd;
        return 0;
    }
    unsigned kind = 0;
    if (const int result = read_head(reader, kind); result != 0)
        return result;
    const int statementType = static_cast<int>(kind);
    outcome = Read::Nothing;
    if (statementType == kDbqListEnd) {
        outcome = Read::ListEnd;
    } else if (statementType == kDbqProcedureHeader) {
        // The kind field has been read by now, but dbq_read_record sets the position back to 3, so
        // dbq_read_procedure can read this header from its start.
        dbq_push_back(reader);
        outcome = Read::ListEnd;
    } else if (statementType >= kProcCall && statementType <= kProcBreak) {
        ProcStatement statement = ProcStatement::plain(statementType);
        if (const int result = read_operands(reader, statement, depth); result != 0)
            return result;
        // Appended only after its operands, nested lists included, have been read, so no partly
        // read statement enters the list.
        proc_append_statement(list, std::move(statement));
        outcome = Read::Statement;
    } else if (statementType != kDbqEmptyStatement) {
        errplog(1, "Warning: Procedure: unknown Statement-Type %d ignored", statementType);
    }
    return 0;
}

} // namespace

int dbq_read_procedure(DbqReader* reader, VTL_DB_WD& context) {
    unsigned kind = 0;
    if (const int result = read_head(reader, kind); result != 0)
        return result;
    if (kind != kDbqProcedureHeader) {
        errplog(1, "DBQ_READ: PRODEF-Record without ProcName");
        return kDbqInternal;
    }
    std::string name;
    if (dbq_get_text(reader, name) != 0)
        return kDbqShortBody;
    // Text expansion can also leave the name empty, when the session returns null for it.
    if (name.empty()) {
        errplog(1, "DBQ_READ: PRODEF-Record with empty ProcName");
        return kDbqInternal;
    }
    ProcStatementList statements;
    // Whatever the list's error was, the caller gets kDbqInternal. The statements are held locally
    // until the list is complete, so a failure adds nothing to the context.
    if (read_list(reader, statements, 1) != 0) {
        errplog(1, "DBQ_READ: PRODEF-Record ProcName:\"%s\" Error in Statementlist", name.c_str());
        return kDbqInternal;
    }
    proc_append_procedure(context, std::move(name), std::move(statements));
    return 0;
}
