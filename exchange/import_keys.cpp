// The key table asked whether it holds the keys an import needs.
#include "exchange/import_keys.h"

#include "database/connection_factory.h"
#include "database/operation_unit.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "exchange/import_refusal.h"
#include "interfaces/session.h"
#include "platform/com/com_error.h"

namespace exchange {

namespace {

constexpr int kLogCode = 2071;

} // namespace

bool KeysLeft(ISession& session, long long count, std::string& reason) {
    // The move is made on the unit's connection, and the unit is rolled back whatever it answers.
    COperationUnit unit(&session, 0, kLogCode);
    if (!unit.IsOpen()) {
        reason = CurrentErrorReason();
        return false;
    }
    try {
        CVantrelConnection connection(&session, database::kDefaultConnectionName);
        database::RunText(connection.GetADOConnection(),
                          "UPDATE QELKEY SET QELKEY = QELKEY + " + std::to_string(count));
        return true;
    } catch (const _com_error& error) {
        reason = ServerReason(error);
    } catch (long) {
        reason = "the key table cannot be moved on";
    }
    return false;
}

} // namespace exchange
