#pragma once
// ITypeModel: what the script layer asks of a session's object model: type symbols, the
// properties of a context, the user's rights on an element type, the entity-type hierarchy and
// the document-type definitions. The object model implements it; used on the session's thread.

#include <map>
#include <string>

class ISubstDocTypes;
struct VTL_DB_WD;

class ITypeModel {
public:
    // The type's symbol: true and its value, false when the type or the symbol is unknown.
    virtual bool GetTypeSymbol(const char* typeName, const char* symbol, std::string& value) = 0;
    // The symbol of the context's types (its folder's type, its document type and the base
    // application, its entity type): true and its value, false when none has it.
    virtual bool GetProperty(VTL_DB_WD* context, const char* attribute, std::string& value) = 0;
    // The symbols beginning with the prefix (any case) of the context's entity type (its root
    // entity, else its folder's), its file type and its folder's type, each with its parents, added
    // to properties by upper-cased name (a later type's value replaces an earlier one's): true
    // when at least one of these types is known.
    virtual bool GetPropertiesBeginningWith(VTL_DB_WD* context, const char* prefix,
                                            std::map<std::string, std::string>& properties) = 0;
    // The user's rights on the type (null: ""); 1023, every right, when the type's record has
    // no rights set for the user.
    virtual int GetElementTypeRights(const char* typeName) = 0;
    // Whether the child type is the parent type or lies below it.
    virtual bool EntityTypeIsParentOf(const char* parent, const char* child, bool anyKind) = 0;
    // The document-type definitions, or null.
    virtual ISubstDocTypes* GetDocTypes() const = 0;

protected:
    ~ITypeModel() = default;
};
