#pragma once
// CDMLStmtList: the statement list of one record write, made with the write's kind (1 delete,
// 2 insert, 3 update): its statements in the order appended, the key text generated for the
// record, and the default values of a new record. Owned by the write that makes it; one thread.
// GetText gives the statements as one text for the event log, cut to kMaxTextLength characters.

#include "database/dml_stmt_item.h"
#include "platform/com/com_variant.h"

#include <array>
#include <string>
#include <vector>

class CDMLStmtList {
public:
    // The default values of a new record, in this order.
    enum DefaultField { kOwner, kOwnerGroup, kWorldGroup, kRights, kFileOrigAt, kDefaultCount };

    explicit CDMLStmtList(int kind) : m_kind(kind) {}
    CDMLStmtList(const CDMLStmtList&) = delete;
    CDMLStmtList& operator=(const CDMLStmtList&) = delete;

    int GetKind() const { return m_kind; }
    void Append(const CDMLStmtItem& item) { m_items.push_back(item); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The item at index, 0 to GetCount() - 1.
    const CDMLStmtItem& GetItem(int index) const { return m_items.at(static_cast<size_t>(index)); }

    // -1 when the key slot is empty (key untouched); else key := the slot and 0.
    int GetKey(std::u16string& key) const;
    // -1 for an empty key (the slot keeps its value); else the slot := key and 0.
    int SetKey(const std::u16string& key);

    // The longest text GetText gives; a longer one keeps its first kMaxTextLength - 5 characters
    // followed by " ...".
    static constexpr size_t kMaxTextLength = 2000;
    // The statements in order as the log shows them (password values masked), each followed by
    // ";\r\n", cut as kMaxTextLength says.
    std::u16string GetText() const;

    // The default value for the field of a new record (empty unless the insert set it).
    CComVariant& GetDefault(DefaultField field) { return m_defaults.at(field); }
    const CComVariant& GetDefault(DefaultField field) const { return m_defaults.at(field); }

private:
    int m_kind;
    std::vector<CDMLStmtItem> m_items;
    std::u16string m_qelKey;
    std::array<CComVariant, kDefaultCount> m_defaults;
};
