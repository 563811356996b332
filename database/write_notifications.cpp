#include "database/write_notifications.h"

#include "base/text_scan.h"
#include "database/dml_stmt_item.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"

namespace database {

namespace {

// A change of the CRC list also changes the list's cross references: their base table, and the
// part of a CRC list key condition where the condition of the cross references ends.
constexpr char16_t kCrcListTable[] = u"CRCLIST";
constexpr const char* kCrcListCrossReferences = "XREFCRCLIST";
constexpr const char* kCrcListClassKey = " AND CLASSCRC_QELKEY=";

} // namespace

void QueueNotifications(ISession* session, const CDMLStmtItem& item) {
    if (session == nullptr)
        return;
    const std::string key = platform::com::WideToAnsi(item.GetKeyWhere());
    session->QueueDBDataSync(platform::com::WideToAnsi(item.GetTable()), item.GetKind(), key);
    try {
        if (empty_str(key) || item.GetTable() != kCrcListTable)
            return;
        const size_t cut = key.find(kCrcListClassKey);
        if (cut != std::string::npos)
            session->QueueDBDataSync(kCrcListCrossReferences, item.GetKind(), key.substr(0, cut));
    } catch (...) {
        // A note that cannot be made does not stop the list.
    }
}

} // namespace database
