/*
 * Runs the main reading loop of a procedure file. op2db fetches one record after another, and
 * read_record hands each by its type to a matching reader or passes over it; the first non-zero
 * result ends the loop and is logged. The reader holds one current record, so a handler must take
 * its fields before the next dbq_read_record. At the end record the companion is loaded, and the
 * reader stays open for the caller to close.
 */
#include "types/dbq_loader.h"

#include "base/error_log.h"
#include "script/vtl_db_wd.h"
#include "types/dbq_functions.h"
#include "types/dbq_procedures.h"
#include "types/dbq_symbols.h"

#include <string>

namespace {

// Description subtypes that are not part of the module description.
constexpr unsigned kDescriptionSkipped1 = 8;
constexpr unsigned kDescriptionSkipped2 = 16;

// A declaration is checked and read whole, then registered in the module's function list.
int read_function_record(DbqReader* reader, VTL_DB_WD& context) {
    DbqFunctionDecl decl;
    const int result = dbq_read_function(reader, context, decl);
    // An empty name with result 0 is a declaration to ignore, not an error.
    if (result == 0 && !decl.name.empty())
        dbq_register_function(context, decl);
    return result;
}

int read_description(DbqReader* reader, VTL_DB_WD& context) {
    unsigned subtype = 0;
    if (dbq_get_u16(reader, subtype) != 0)
        return kDbqShortBody;
    if (subtype == kDescriptionSkipped1 || subtype == kDescriptionSkipped2)
        return 0;
    std::string text;
    if (dbq_get_text(reader, text) != 0)
        return kDbqShortBody;
    context.addModuleDesc(text.c_str());
    return 0;
}

// A record of these types counts the records that follow it and belong to it; pass_over consumes
// those as well.
bool is_group_pass_over(int type) {
    switch (type) {
    case 41:
    case 42:
    case 43:
    case 44:
    case 50:
    case 65:
    case 66:
    case 68:
    case 69:
    case 70:
        return true;
    default:
        return false;
    }
}

// These types are skipped on their own and without a message. The entry matters for 40, 48, 49 and
// 51 to 54, which would otherwise fall into the logged range of 32 to 63.
bool is_known_pass_over(int type) {
    switch (type) {
    case 40:
    case 48:
    case 49:
    case 51:
    case 52:
    case 53:
    case 54:
    case 67:
    case 88:
    case 89:
    case 102:
    case 104:
    case 105:
    case 115:
        return true;
    default:
        return false;
    }
}

// Skips the records that a pass-over record counts in its first field.
int pass_over(DbqReader* reader) {
    unsigned count = 0;
    if (dbq_get_u16(reader, count) != 0)
        return kDbqShortBody;
    // A group must count at least one record; 0 ends the load.
    if (count == 0)
        return kDbqInternal;
    // The records are consumed whatever their type: with a count of 3, the next record that op2db
    // dispatches is the fourth after this one.
    for (unsigned i = 0; i < count; ++i) {
        if (const int result = dbq_read_record(reader); result != 0)
            return result;
    }
    return 0;
}

int read_record(DbqReader* reader, VTL_DB_WD& context, int type) {
    switch (type) {
    case kDbqGroup:
        return dbq_read_group(reader, &context);
    case kDbqEntry:
        return dbq_read_entry(reader, &context);
    case kDbqFunction:
        return read_function_record(reader, context);
    case kDbqStatement:
        return dbq_read_procedure(reader, context);
    case kDbqDescription:
        return read_description(reader, context);
    default:
        break;
    }
    if (is_group_pass_over(type))
        return pass_over(reader);
    // An unknown type does not fail the load: the message is the only effect, and the record is
    // skipped.
    if (!is_known_pass_over(type) && type >= 32 && type <= 63)
        errplog(2007, "unknown DBQRECTYP  0x%2.2x? (%d) ", static_cast<unsigned>(type), type);
    return 0;
}

} // namespace

int op2db(VTL_DB_WD* context, DbqReader* reader) {
    if (context == nullptr || reader == nullptr)
        return kDbqInternal;
    int result = 0;
    for (;;) {
        result = dbq_read_record(reader);
        if (result != 0)
            break;
        const int type = dbq_record_type(reader);
        if (type == kDbqEnd) {
            // The companion's result is dropped, so the module loads without it. The end record
            // must stay current in the reader, since dbq_close checks its count and offset.
            dbq_load_coq(reader->session, context, context->getModuleName());
            return 0;
        }
        result = read_record(reader, *context, type);
        if (result != 0)
            break;
    }
    // The type of the record in the buffer: the failing one, or the last one read.
    errplog(2008, "DBQ_ERR 0x%2.2X: %d", static_cast<unsigned>(dbq_record_type(reader)), result);
    dbq_errortext(reader->session, result, nullptr);
    return result;
}
