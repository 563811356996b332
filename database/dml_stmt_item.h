#pragma once
// CDMLStmtItem: one recorded statement of a record write (the table it writes, the record's key
// condition, the SQL text, its kind and its log form, in which the values of password columns
// are masked). Plain value: copies copy the texts.

#include <string>
#include <utility>

class CDMLStmtItem {
public:
    // The kinds, which are also the action codes of the change journal.
    static constexpr int kDelete = 1;
    static constexpr int kInsert = 2;
    static constexpr int kUpdate = 3;

    // Without a log form (empty) the log shows the statement itself.
    CDMLStmtItem(std::u16string table, std::u16string keyWhere, std::u16string statement, int kind,
                 std::u16string logText = {})
        : m_table(std::move(table)), m_keyWhere(std::move(keyWhere)),
          m_statement(std::move(statement)), m_kind(kind),
          m_logText(logText.empty() ? m_statement : std::move(logText)) {}
    virtual ~CDMLStmtItem() = default;
    CDMLStmtItem(const CDMLStmtItem&) = default;
    CDMLStmtItem& operator=(const CDMLStmtItem&) = default;

    const std::u16string& GetTable() const { return m_table; }
    const std::u16string& GetKeyWhere() const { return m_keyWhere; }
    const std::u16string& GetStatement() const { return m_statement; }
    int GetKind() const { return m_kind; }
    // The statement as a log shows it: password columns' values masked.
    const std::u16string& GetLogText() const { return m_logText; }

private:
    std::u16string m_table;
    std::u16string m_keyWhere;
    std::u16string m_statement;
    int m_kind;
    std::u16string m_logText;
};
