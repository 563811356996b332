#pragma once
// ViewTableElement: what a view shows of one table of its FROM list: the alias written behind the
// table and the map from the table's field names to the view's field names (the last view field
// of a base field for the writes, and every view field that shows it). Plain value; read-only
// once the view definition is built.

#include <map>
#include <string>
#include <vector>

class ViewTableElement {
public:
    explicit ViewTableElement(std::u16string alias) : Tabholder(std::move(alias)) {}

    // Stores the pair, replacing an earlier view field of the base field; 0. The earlier view
    // field still shows the base field (ViewFields).
    int AddField(const std::u16string& baseField, const std::u16string& viewField);
    // 0 and the view field when the view shows the base field; else 1 and the base field itself,
    // so that viewField always holds a usable name.
    int GetViewField(const std::u16string& baseField, std::u16string& viewField) const;
    // Every view field that shows the base field, in the order of the select list; empty when
    // the view does not show it.
    std::vector<std::u16string> ViewFields(const std::u16string& baseField) const;

    // The alias written behind the table in the FROM list; empty when there is none.
    std::u16string Tabholder;

private:
    std::map<std::u16string, std::u16string> m_fields;
    std::map<std::u16string, std::vector<std::u16string>> m_allFields;
};
