/*
 * Turns a view's creation text into a list of base tables, each with the view fields it supplies.
 * The constructor fetches the text and hands it to parse_view, which moves one scanner over the
 * head, the select list and the FROM list. The select list is only marked on the way and read
 * last, because its items can be assigned only when the tables and their aliases are known. The
 * results are m_TabDef, in FROM order, and m_understood, which stays false unless at least one
 * field was mapped.
 */
#include "database/db_obj_def_view.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "database/caught_report.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"
#include "database/view_scan.h"
#include "interfaces/db_folder.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "script/qel_token.h"

#include <cctype>
#include <cstring>

using database::IsChar;
using database::IsWord;
using database::TokenText;

namespace {

// Function items of a select list whose argument names a base field.
constexpr const char* kFieldFunctions[] = {"TO_NUMBER", "CAST", "ISNULL", "NVL"};

// Only the beginning of the name is compared, so a longer name such as NVL2 passes as NVL.
bool IsFieldFunction(const std::string& name) {
    for (const char* function : kFieldFunctions) {
        const size_t length = std::strlen(function);
        if (name.size() >= length && database::EqualsNoCase(name.substr(0, length), function))
            return true;
    }
    return false;
}

// A run of letters, digits and underscores: a name the scanner read as one token.
bool IsIdentifier(QEL_TOKEN& scanner) {
    // Bytes from 0x80 up count as letters, so names with accented characters pass. An empty token,
    // as at the end of the text, is no identifier.
    const char* token = scanner.current();
    for (unsigned i = 0; i < scanner.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (!(std::isalnum(c) || c == '_' || c >= 0x80))
            return false;
    }
    return scanner.length() > 0;
}

void SkipComma(QEL_TOKEN& scanner) {
    if (IsChar(scanner, ','))
        scanner.next();
}

// A text of blanks alone gives an empty string, which GetViewDefinitionText treats as a failed
// read.
std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Whether the token begins a join of the table list: INNER, LEFT, RIGHT, FULL, CROSS or JOIN.
bool IsJoinStart(QEL_TOKEN& scanner) {
    for (const char* word : {"Inner", "Left", "Right", "Full", "Cross", "Join"})
        if (IsWord(scanner, word))
            return true;
    return false;
}

// Passes over a join's ON condition, from ON up to the next table of the list, WHERE, ORDER,
// GROUP or the end; bracketed groups whole.
void SkipJoinCondition(QEL_TOKEN& scanner) {
    // The first step leaves ON itself. In "ON ISNULL(a.id, 0) = b.id LEFT JOIN c" the bracketed
    // comma is passed with its group, and the scan stops on LEFT; taken singly, that comma would
    // look like the start of another table.
    scanner.next();
    while (scanner.length() != 0 && !IsChar(scanner, ',') && !IsJoinStart(scanner) &&
           !IsWord(scanner, "Where") && !IsWord(scanner, "Order") && !IsWord(scanner, "Group")) {
        if (IsChar(scanner, '('))
            scanner.matchBrackets('(', ')');
        scanner.next();
    }
}

} // namespace

// The view text is read under the name as given, and the name is shortened only afterwards. When
// the read fails, text stays empty, the parse is skipped and m_understood remains false.
CDBObjDefView::CDBObjDefView(const CComBSTR& name, IDBFolder* folder) : CDBObjDef(name, folder) {
    CComBSTR text;
    if (FAILED(GetViewDefinitionText(text, folder)))
        errplog(2999,
                "The View-Definition of Object %s is invalid; Check the length (max. 4000 bytes)",
                m_name.ToAnsi().c_str());
    if (text.Length() > 0)
        m_understood = parse_view(text) == 0;
    DropServerAndDatabase();
}

HRESULT CDBObjDefView::GetViewDefinitionText(CComBSTR& text, IDBFolder* folder) {
    ISession* session = folder ? folder->GetUser() : nullptr;
    try {
        const std::string name = m_name.ToAnsi();
        // Without a folder the connection is made with a null session and the handle -1.
        CVantrelConnection connection(session, folder ? folder->GetConnectionHandle() : -1);
        if (!connection.Reconnect())
            return E_FAIL;
        std::string read;
        connection.GetViewDefinitionText(name, read);
        read = Trimmed(read);
        if (read.empty())
            return E_FAIL;
        text = CComBSTR(std::string_view(read));
        return S_OK;
    } catch (...) {
        database::ReportCaught(session, 2010,
                               "Unhandled Exeption in CDBObjDefView::GetViewDefinitionText");
    }
    return E_FAIL;
}

// For "create view [dbo].[v] (a, b) as" the name loop takes [dbo], sees the dot, takes [v] and
// ends on the bracket. The group "(a, b)" has 6 characters, so columns covers the 4 inside.
// Without a list columns is left as it was, and its zero length later tells MapSelectList to name
// the fields from the select items.
void parse_view_head(QEL_VIEW_TOKEN& main, QEL_VIEW_TOKEN& columns) {
    do
        main.next();
    while (main.length() != 0 && !IsWord(main, "view"));
    // The view's name, of bracketed or plain parts joined by dots, is passed over whole.
    do {
        main.next();
        if (IsChar(main, '['))
            main.matchBrackets('[', ']');
        main.next();
    } while (IsChar(main, '.'));
    if (IsChar(main, '(') && main.matchBrackets('(', ')') != nullptr)
        columns.set(main.current() + 1, main.length() - 2, 0);
    while (main.length() != 0 && !IsWord(main, "as"))
        main.next();
}

// The scanners point into the local ANSI copy, so none may outlive this call. Entries are added to
// m_TabDef without clearing it first, so a second successful call would extend the list of the
// first.
int CDBObjDefView::parse_view(const CComBSTR& text) {
    const std::string ansi = text.ToAnsi();
    QEL_VIEW_TOKEN main(ansi.c_str(), static_cast<unsigned>(ansi.size()), 0);
    QEL_VIEW_TOKEN columns, select, lookAhead;
    AliasMap aliases;
    if (!IsWord(main, "Create"))
        return -1;
    parse_view_head(main, columns);

    while (main.length() != 0 && !IsWord(main, "select"))
        main.next();
    main.next();
    // Both ends of the select list are taken inside the text, also when it ends early.
    const char* textEnd = ansi.c_str() + ansi.size();
    const char* selectStart = main.length() != 0 ? main.current() : textEnd;

    // Step over the select list to its "From" with the main scanner.
    for (;;) {
        // In "t.id, f(t.x) y From t" the first item ends at a comma and the loop goes on. The
        // second takes its bracket group whole, finds y instead of a comma, and the inner loop
        // runs on to From.
        SkipComma(main);
        main.next();
        if (IsChar(main, '.')) {
            main.next();
            main.next();
        } else if (IsChar(main, '(')) {
            main.matchBrackets('(', ')');
            main.next();
        }
        if (IsChar(main, ','))
            continue;
        while (main.length() != 0 && !IsWord(main, "From"))
            main.next();
        break;
    }
    const char* selectEnd = IsWord(main, "From") ? main.current() : textEnd;
    // The window ends just before From. With no From, or a text that ended early, textEnd stands
    // in, so the length cannot become negative.
    select.set(selectStart, static_cast<unsigned>(selectEnd - selectStart), 0);

    // A second scanner checks that something follows From, because ReadTableList needs main still
    // standing on it. A missing From ends here too, with -1.
    lookAhead.assign(main);
    lookAhead.next();
    if (lookAhead.length() == 0)
        return -1;

    if (!ReadTableList(main, aliases)) {
        // Tables read before the incomplete name are dropped, so no partial list remains.
        m_TabDef.clear();
        return -1;
    }
    return MapSelectList(select, columns, aliases);
}

bool CDBObjDefView::ReadTableList(QEL_VIEW_TOKEN& main, AliasMap& aliases) {
    std::string database, server, viewName;
    {
        // The connection is needed just for the default database and server names; the block
        // releases it before the scan begins.
        const std::unique_ptr<CVantrelConnection> connection = NewConnection();
        database = connection->GetDatabaseName();
        server = connection->GetServerName();
        CComBSTR configured;
        if (m_folder)
            m_folder->GetViewNameBstr(configured);
        viewName = configured.ToAnsi();
    }
    do {
        // A joined table: the join's words up to JOIN are passed over.
        const bool joined = IsJoinStart(main);
        if (joined)
            while (main.length() != 0 && !IsWord(main, "Join"))
                main.next();
        // The scanner stands on From, a comma or JOIN here, so one step reaches the table name in
        // all three cases.
        main.next();
        CRemoteDBUtils table(&main, database.c_str(), server.c_str());
        // A join names its table; JOIN at the end of the text is an incomplete list.
        if (!table.IsComplete() || (joined && table.GetObjectName().empty())) {
            errplog(2153,
                    "CDBObjDefView::parse_view()%s ; incomplete table name %s in Viewdefinition "
                    "after 'from'!",
                    m_name.ToAnsi().c_str(), table.GetRest().c_str());
            return false;
        }
        // The same string becomes the entry's name and the alias target, which lets FindTabDef
        // match it exactly later.
        const std::u16string tableName =
            platform::com::AnsiToWide(table.QualifyLike(viewName.c_str()));
        std::u16string alias;
        // A token that neither separates tables nor starts a clause tested here is taken as the
        // alias: "orders o, items i" gives o and i.
        if (!IsChar(main, ',') && !IsWord(main, "Where") && !IsWord(main, "Order") &&
            !IsJoinStart(main) && !IsWord(main, "On")) {
            alias = platform::com::AnsiToWide(TokenText(main));
            main.next();
        }
        m_TabDef.emplace_back(tableName, std::make_unique<ViewTableElement>(alias));
        // Tables without an alias share the empty key and the last one stays. MapSelectList looks
        // up only non-empty qualifiers, so that entry is not used.
        aliases[alias] = tableName;
        if (IsWord(main, "On"))
            SkipJoinCondition(main);
    } while (IsChar(main, ',') || IsJoinStart(main));
    return true;
}

// Both scanners advance together, one column name per select item. From "o.id, CAST(i.qty AS int)
// q" the first item yields qualifier o and column id, the second qualifier i, column qty and alias
// q.
int CDBObjDefView::MapSelectList(QEL_VIEW_TOKEN& select, QEL_VIEW_TOKEN& columns,
                                 const AliasMap& aliases) {
    int result = -1;
    while (select.length() != 0) {
        std::string column = TokenText(select);
        std::string qualifier;
        select.next();
        if (IsChar(select, '.')) {
            qualifier = column;
            select.next();
            column = TokenText(select);
            select.next();
        } else if (IsChar(select, '(')) {
            if (IsFieldFunction(column)) {
                select.matchBrackets('(', ')');
                // The length is unsigned, so a group shorter than two characters gives an empty
                // window instead of wrapping to a huge one.
                QEL_TOKEN inside(select.current() + 1,
                                 select.length() >= 2 ? select.length() - 2 : 0, 0);
                const std::string first = TokenText(inside);
                inside.next();
                if (IsChar(inside, '.')) {
                    qualifier = first;
                    inside.next();
                    column = TokenText(inside);
                } else {
                    CComBSTR configured;
                    if (m_folder)
                        m_folder->GetViewNameBstr(configured);
                    errplog(2153,
                            "CDBObjDefView::parse_view()%s ; this kind of Function TO_NUMBER, "
                            "ISNULL, NVL or CAST not supported in Viewdefinition between 'select' "
                            "an 'from'!",
                            configured.ToAnsi().c_str());
                }
            } else {
                // The item is logged but not skipped: it still uses up its name in the column
                // list, which keeps later items in step.
                errplog(2153,
                        "CDBObjDefView::parse_view() Functionname %s not supported in "
                        "Viewdefinition between 'select' an 'from'!",
                        column.c_str());
                select.matchBrackets('(', ')');
            }
            // Leaves the bracket group, so that the alias test sees what follows it.
            select.next();
        }
        // A column alias, written with or without AS, names the view field; it is no item.
        std::string alias;
        if (IsWord(select, "AS")) {
            select.next();
            alias = TokenText(select);
            select.next();
        } else if (IsIdentifier(select)) {
            alias = TokenText(select);
            select.next();
        }
        SkipComma(select);

        std::u16string viewField;
        // The view's column list wins over an alias, and an alias over the column's own name: with
        // "(nr)" in the head, "o.id number" is shown as nr. Once the list is used up, the other
        // two apply.
        if (columns.length() != 0) {
            viewField = platform::com::AnsiToWide(TokenText(columns));
            columns.next();
            SkipComma(columns);
        } else {
            viewField = platform::com::AnsiToWide(alias.empty() ? column : alias);
        }

        ViewTableElement* element = nullptr;
        if (!qualifier.empty()) {
            const std::u16string wideQualifier = platform::com::AnsiToWide(qualifier);
            const auto aliased = aliases.find(wideQualifier);
            // The qualifier is tried as an alias first and then as a table name, which must equal
            // the stored qualified name exactly.
            auto found = aliased != aliases.end() ? FindTabDef(aliased->second) : m_TabDef.cend();
            if (found == m_TabDef.cend())
                found = FindTabDef(wideQualifier);
            if (found != m_TabDef.cend())
                element = found->second.get();
        }
        // An item without a qualifier, or with one that matches no table, goes to the first table
        // of the FROM list.
        if (element == nullptr && !m_TabDef.empty())
            element = m_TabDef.front().second.get();
        if (element != nullptr) {
            element->AddField(platform::com::AnsiToWide(column), viewField);
            result = 0;
        }
    }
    return result;
}

CDBObjDefView::TabDefList::const_iterator
CDBObjDefView::FindTabDef(const std::u16string& table) const {
    // When a table is listed twice under different aliases, both lead to its first entry, which
    // then collects the fields of both.
    for (auto entry = m_TabDef.cbegin(); entry != m_TabDef.cend(); ++entry)
        if (entry->first == table)
            return entry;
    return m_TabDef.cend();
}
