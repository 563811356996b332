#include "database/dml_stmt_list.h"

int CDMLStmtList::GetKey(std::u16string& key) const {
    if (m_qelKey.empty())
        return -1;
    key = m_qelKey;
    return 0;
}

int CDMLStmtList::SetKey(const std::u16string& key) {
    if (key.empty())
        return -1;
    m_qelKey = key;
    return 0;
}

std::u16string CDMLStmtList::GetText() const {
    std::u16string text;
    for (const CDMLStmtItem& item : m_items) {
        text += item.GetLogText();
        text += u";\r\n";
    }
    if (text.size() > kMaxTextLength) {
        text.resize(kMaxTextLength - 5);
        text += u" ...";
    }
    return text;
}
