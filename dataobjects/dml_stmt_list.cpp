#include "dataobjects/dml_stmt_list.h"

int CDMLStmtList::GetQELKEY(std::u16string& key) const {
    if (m_qelKey.empty())
        return -1;
    key = m_qelKey;
    return 0;
}

int CDMLStmtList::SetQELKEY(const std::u16string& key) {
    if (key.empty())
        return -1;
    m_qelKey = key;
    return 0;
}
