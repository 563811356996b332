#include "platform/dbserver/served_actions.h"

#include "platform/dbserver/served_forms.h"

#include <sqlite3.h>
#include <string_view>
#include <strings.h>

namespace platform::dbserver {

ServedActions::ServedActions(sqlite3* db, NumberDialect dialect) : m_dialect(dialect) {
    sqlite3_set_authorizer(db, &ServedActions::Check, this);
}

// The connection closes its database with the check still set: nothing to undo.
ServedActions::~ServedActions() = default;

ServedActions::Checking::Checking(ServedActions* actions) : m_actions(actions) {
    if (m_actions) {
        m_actions->m_active = true;
        m_actions->m_altering = false;
        m_actions->m_dropping.clear();
    }
}

ServedActions::Checking::~Checking() {
    if (m_actions)
        m_actions->m_active = false;
}

std::string ServedActions::TakeRefused() {
    std::string refused;
    refused.swap(m_refused);
    return refused;
}

namespace {

// The module's own objects (the triggers that keep a column's values) begin so.
bool IsModuleName(const char* name) {
    return name && strncasecmp(name, "vtl_", 4) == 0;
}

// A session's (TEMP) object is asked for by an action of its own; its form is the same.
int WithoutTemp(int action) {
    switch (action) {
    case SQLITE_CREATE_TEMP_TABLE:
        return SQLITE_CREATE_TABLE;
    case SQLITE_CREATE_TEMP_INDEX:
        return SQLITE_CREATE_INDEX;
    case SQLITE_CREATE_TEMP_VIEW:
        return SQLITE_CREATE_VIEW;
    case SQLITE_CREATE_TEMP_TRIGGER:
        return SQLITE_CREATE_TRIGGER;
    case SQLITE_DROP_TEMP_TABLE:
        return SQLITE_DROP_TABLE;
    case SQLITE_DROP_TEMP_INDEX:
        return SQLITE_DROP_INDEX;
    case SQLITE_DROP_TEMP_VIEW:
        return SQLITE_DROP_VIEW;
    case SQLITE_DROP_TEMP_TRIGGER:
        return SQLITE_DROP_TRIGGER;
    default:
        return action;
    }
}

// The form a refused action stands for, in the words of the refused forms' list.
const char* RefusedFormOf(int action) {
    switch (action) {
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        return "CREATE TRIGGER";
    case SQLITE_RECURSIVE:
        return "a recursive common table";
    case SQLITE_SAVEPOINT:
        return "SAVEPOINT";
    case SQLITE_TRANSACTION:
        return "a transaction statement beside others";
    case SQLITE_PRAGMA:
        return "PRAGMA";
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return "ATTACH / DETACH";
    case SQLITE_ANALYZE:
        return "ANALYZE";
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return "CREATE VIRTUAL TABLE";
    default:
        return "a statement of the engine's own";
    }
}

} // namespace

bool ServedActions::Served(NumberDialect dialect, int action, const char* first, const char* second,
                           std::string& refused) {
    action = WithoutTemp(action);
    switch (action) {
    case SQLITE_READ:
    case SQLITE_SELECT:
        return true;
    case SQLITE_FUNCTION:
        if (second && (FunctionResultOf(dialect, second) || IsTranslationFunction(dialect, second)))
            return true;
        refused = std::string("function ") + (second ? second : "");
        return false;
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        // The translations keep the values of some columns by triggers of the module's own.
        if (IsModuleName(first))
            return true;
        break;
    case SQLITE_PRAGMA:
        // The translations of ALTER TABLE rebuild a table with the engine's legacy renaming.
        if (first && strcasecmp(first, "legacy_alter_table") == 0)
            return true;
        break;
    case SQLITE_REINDEX: // the translations rebuild an index made under the server's collation
        return true;
    default:
        if (StatementOfAction(dialect, action))
            return true;
        break;
    }
    refused = RefusedFormOf(action);
    return false;
}

int ServedActions::Check(void* self, int action, const char* first, const char* second, const char*,
                         const char* inner) {
    auto* actions = static_cast<ServedActions*>(self);
    // What a view or trigger does was checked when it was made; what the engine does for an
    // ALTER TABLE it was asked for is its own.
    if (!actions->m_active || inner || actions->m_altering)
        return SQLITE_OK;
    // A table's triggers go with the table a served DROP TABLE drops.
    if (WithoutTemp(action) == SQLITE_DROP_TRIGGER && second && actions->m_dropping == second)
        return SQLITE_OK;
    std::string refused;
    if (Served(actions->m_dialect, action, first, second, refused)) {
        actions->m_altering = action == SQLITE_ALTER_TABLE;
        if (WithoutTemp(action) == SQLITE_DROP_TABLE && first)
            actions->m_dropping = first;
        return SQLITE_OK;
    }
    actions->m_refused = refused;
    return SQLITE_DENY;
}

} // namespace platform::dbserver
