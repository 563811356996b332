#pragma once
// The text lists that a folder builds by querying: the values of a field over a selection of a
// named folder ("DB:Folder,Expression,Criterion") and attribute values of the children of a
// configuration component ("CFG:Keyword,Path,Attribute"). Each reports its failures to the
// error log (prefixed with the asking folder's name). Used on the folder's thread.

#include <optional>
#include <string>

class CVantrelFolder;
struct ISession;

namespace dataobjects {

// A built text list, and whether the asking folder keeps it in its cache.
struct TextList {
    std::string text;
    bool cached = true;
};

// Whether the session's test mask has all of the bits under which text lists are traced.
bool TextListTraced(ISession* session);

// The database list of the id, whose rest follows "DB:"; it is kept in the named folder's cache
// (and answered from there), not in the asking folder's. None when the id is malformed, the
// named folder cannot be had or its selection fails: the id then names a selection-file list.
std::optional<TextList> BuildDatabaseTextList(CVantrelFolder& folder, const std::string& id,
                                              const std::string& rest);
// The configuration list of the rest after "CFG:". None when the rest is malformed: the id then
// names a selection-file list.
std::optional<TextList> BuildConfigurationTextList(CVantrelFolder& folder, const std::string& id,
                                                   const std::string& rest);

} // namespace dataobjects
