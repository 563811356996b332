#pragma once
// How a folder reads a text-list id: its kind by its prefix, and the parts of the database,
// configuration and document-type forms. Pure functions over 8-bit texts that never read past
// the id (an embedded NUL ends it); any thread.

#include <optional>
#include <string>
#include <string_view>

enum class TextListKind {
    DenyLogin,     // "DENYLOGIN": the login denial settings
    ForceOffice,   // "FORCEOFFICE": the forced office role
    ChangePwd,     // "CHANGEPWD": the password change switch
    WebRootViews,  // "WEBROOTVIEWS:" or "WEBROOTVIEW:": the web root views of the configuration
    DocTypes,      // "DTY": the document types that carry an item
    Substituted,   // "SEL": a substituted text
    Database,      // "DB": the values of a field over a query on a folder
    Configuration, // "CFG": attribute values of configuration components
    SelectionFile, // any other id: a named list of the folder type's selection file
};

struct TextListIdKind {
    TextListKind kind = TextListKind::SelectionFile;
    // The id after its prefix and separator ("" when the id ends with the prefix); the whole id
    // for a selection-file list.
    std::string rest;
};

// The kind of the id: the prefixes are compared without regard to case in the order of the
// enumeration; a prefix other than the web-root-view ones must be followed by ":" or "." or end
// the id. An id that matches none names a selection-file list.
TextListIdKind ClassifyTextListId(std::string_view id);

// The built-in lists of "DENYLOGIN" and "FORCEOFFICE" are for a user group when the rest begins,
// after white space, with "gr" in any case; else for a user.
bool IsGroupTextList(std::string_view rest);

// "Folder,Expression,Criterion" (and "Keyword,Path,Attribute"): the first token, the second
// element up to the next "," outside parentheses, and all text after that "," (empty when there
// is none). None when the rest (after white space) has no first token, no "," after it, an empty
// second element or a "(" that does not close.
struct TextListIdParts {
    std::string first;
    std::string second;
    std::string rest;
};
std::optional<TextListIdParts> SplitTextListIdParts(std::string_view rest);

// "Itemname" or "Itemname=Value": the item name is the first token (names may hold "-"), the
// value all the text after a following "=" when that is not blank. None when there is no token
// or the first one is "=".
struct DocTypeItem {
    std::string name;
    std::string value;
};
std::optional<DocTypeItem> SplitDocTypeItem(std::string_view rest);
