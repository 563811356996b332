#pragma once
// CDMLStmtItem: one recorded statement of a record write (the table it writes, the record's key
// condition, the SQL text and its kind). Plain value: copies copy the texts.

#include <string>
#include <utility>

class CDMLStmtItem {
public:
    // The kinds, which are also the action codes of the change journal.
    static constexpr int kDelete = 1;
    static constexpr int kInsert = 2;
    static constexpr int kUpdate = 3;

    CDMLStmtItem(std::u16string table, std::u16string keyWhere, std::u16string statement, int kind)
        : m_table(std::move(table)), m_keyWhere(std::move(keyWhere)),
          m_statement(std::move(statement)), m_kind(kind) {}
    virtual ~CDMLStmtItem() = default;
    CDMLStmtItem(const CDMLStmtItem&) = default;
    CDMLStmtItem& operator=(const CDMLStmtItem&) = default;

    const std::u16string& GetTable() const { return m_table; }
    const std::u16string& GetKeyWhere() const { return m_keyWhere; }
    const std::u16string& GetStatement() const { return m_statement; }
    int GetKind() const { return m_kind; }

private:
    std::u16string m_table;
    std::u16string m_keyWhere;
    std::u16string m_statement;
    int m_kind;
};
