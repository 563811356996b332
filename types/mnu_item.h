#pragma once
// CMnuItem, one item of a menu as the menu file defines it: the values of the entries that share
// the item's id, and the separator, submenu and include flags derived from its func and type
// values. A plain record owned by its menu module; the texts are copies of the file's values.

#include <cstddef>
#include <string>

struct CMnuItem {
    // The longest item id kept; a longer key suffix is cut to this length.
    static constexpr std::size_t kMaxIdLength = 23;

    // Stores the func value and derives the flags from it: "-" (after blanks) a separator,
    // "___submenu..." a submenu, "___incmenu..." an include (both case-insensitive), and
    // "[Name]" (at least 3 characters) a submenu named by the text between the brackets.
    void SetFunc(const char* value);
    // Stores the type value; "submenu..." makes a submenu, "incmenu..." an include
    // (case-insensitive).
    void SetType(const char* value);
    // The name between the brackets of a "[Name]" func value, trimmed; empty otherwise.
    std::string BracketName() const;

    std::string func;
    std::string info;
    std::string type;
    std::string arg;
    std::string tooltip;
    std::string bitmap;
    std::string id;
    bool submenu = false;
    bool separator = false;
    bool includeMenu = false;
};
