/*
 * Remembers handled notifications as map keys; IsDone and MarkDone both go through BuildKey, so
 * they agree on the text, and marking one twice leaves a single entry.
 */
#include "session/client_db_data_sync_items_done.h"

std::string ClientDBDataSyncItemsDone::BuildKey(const std::string& baseTable, int action,
                                                const std::string& key) {
    return baseTable + "_" + std::to_string(action) + "_" + key;
}

bool ClientDBDataSyncItemsDone::IsDone(const std::string& baseTable, int action,
                                       const std::string& key) const {
    return m_items.count(BuildKey(baseTable, action, key)) != 0;
}

void ClientDBDataSyncItemsDone::MarkDone(const std::string& baseTable, int action,
                                         const std::string& key) {
    m_items[BuildKey(baseTable, action, key)] = true;
}

std::set<std::string> ClientDBDataSyncItemsDone::Texts() const {
    // The copy lets a caller go on reading after the session has released its lock.
    std::set<std::string> texts;
    for (const auto& item : m_items)
        texts.insert(item.first);
    return texts;
}
