#pragma once
// CDBObjDefView: the database object definition of a folder on a view. When made it reads the
// view's creation text from the database and parses it into m_TabDef: one entry per table of the
// FROM list, in order, each with the view fields that table supplies. Writes go through the
// folders of those base tables, and key and table questions are answered through them (views of
// views level by level, refused beyond a fixed depth). Same ownership and threads as CDBObjDef;
// nothing changes after construction.

#include "database/db_obj_def.h"
#include "database/view_table_element.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QEL_VIEW_TOKEN;

namespace database {

// The base field behind one view field, as a folder on a view keeps it.
struct BaseFieldInfo {
    std::u16string baseField;
    bool mapped = false;
};
// Per view field (compared character by character) its base field.
using ViewFieldInfo = std::map<std::u16string, BaseFieldInfo>;

} // namespace database

class CDBObjDefView : public CDBObjDef {
public:
    // One table of the FROM list: its qualified name and what the view shows of it.
    using TabDefEntry = std::pair<std::u16string, std::unique_ptr<ViewTableElement>>;
    using TabDefList = std::vector<TabDefEntry>;

    // Reads and parses the view's text (a text that cannot be read is logged, code 2999, and
    // leaves the definition empty), then rewrites the name to owner.object or object.
    CDBObjDefView(const CComBSTR& name, IDBFolder* folder);

    // Whether a base table (or an inner view's) is the table; the key text is rewritten into the
    // view's field names.
    int DBDataSyncConvertBasetabKey2FolderKey(std::string baseTable, std::string& key) override;
    BOOL BaseTableInViewDef(const std::string& baseTable) override;
    int IsBasetable() override { return 0; }
    // The key fields of all base tables in view names, joined by commas; S_OK.
    HRESULT GetDBKeyFieldNames(CComBSTR& names) override;
    int GetTableNames(std::vector<std::string>& names) override;
    // The statements of each base table, through the base folders' own definitions. Insert and
    // Update throw an int error number (50200 to 50208, or -1 when a base insert fails) when the
    // relation row cannot be filled; E_FAIL when the view text was not understood or a base
    // folder or record cannot be had.
    HRESULT Insert(IRecordBuffer* record, CDMLStmtList& list) override;
    HRESULT Update(IRecordBuffer* record, CDMLStmtList& list) override;
    HRESULT Delete(IRecordBuffer* record, CDMLStmtList& list) override;
    // The view's key text for a key text of the base table: 0, -2 when it cannot be scanned, -1
    // after an exception.
    int ConvertKey(const std::string& baseTable, const std::string& baseKey,
                   std::string& folderKey) override;

    // S_OK and the trimmed creation text of the view (text untouched otherwise); E_FAIL when the
    // connection cannot be made live, the text is empty, or on an exception (code 2010).
    HRESULT GetViewDefinitionText(CComBSTR& text, IDBFolder* folder);
    // Reads a creation text into m_TabDef: 0 when at least one field was mapped, else -1.
    int parse_view(const CComBSTR& text);
    // The first entry whose table name equals the name exactly, or the end of GetTabDef().
    TabDefList::const_iterator FindTabDef(const std::u16string& table) const;
    const TabDefList& GetTabDef() const { return m_TabDef; }
    // Fills info with the base field behind each view field (the first base table that shows a
    // field decides; relation tables XREF_ELEMENT add nothing). False when a base folder or its
    // record cannot be had (code 2155) or on an exception (code 2047).
    bool GetBaseTableFieldInfo(database::ViewFieldInfo& info);

private:
    // Alias (empty for a table written without one) to the table name it stands for.
    using AliasMap = std::map<std::u16string, std::u16string>;

    // Reads the FROM list, from the main scanner standing on "From", into m_TabDef; a table list
    // written with JOIN ends after its first table. False, logged (code 2153), at a table name
    // with a part left out.
    bool ReadTableList(QEL_VIEW_TOKEN& main, AliasMap& aliases);
    // Maps each select item to the element of its table under its view field (from the column
    // list, the item's alias, or its own name); 0 when a field was mapped, else -1.
    int MapSelectList(QEL_VIEW_TOKEN& select, QEL_VIEW_TOKEN& columns, const AliasMap& aliases);
    // False, with a line in the error log, when the view text was not understood: a write then
    // must not pretend to have written.
    bool CheckUnderstood(const char* operation) const;
    // Renames the field in a key text "F=v AND G='w'" where it begins an item, never inside
    // longer names or values.
    void RenameKeyField(std::string& key, const std::string& from, const std::string& to);

    TabDefList m_TabDef;
    bool m_understood = false;
};

// Reads the head of a creation text: moves the main scanner past "view" and the view's name,
// sets columns over the view's column list when one is written in parentheses, and stops on "as"
// (or at the end of the text).
void parse_view_head(QEL_VIEW_TOKEN& main, QEL_VIEW_TOKEN& columns);
