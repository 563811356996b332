#pragma once
// ITypeModel: what the script layer asks of a session's object model: type symbols, the user's
// rights on an element type, the entity-type hierarchy and the document-type definitions. The
// object model implements it; used on the session's thread.

#include <string>

class CDTY_VTL;

class ITypeModel {
public:
    // The type's symbol: true and its value, false when the type or the symbol is unknown.
    virtual bool GetTypeSymbol(const char* typeName, const char* symbol, std::string& value) = 0;
    // The user's rights on the type (null: ""); 1023, every right, when the type's record has
    // no rights set for the user.
    virtual int GetElementTypeRights(const char* typeName) = 0;
    // Whether the child type is the parent type or lies below it.
    virtual bool EntityTypeIsParentOf(const char* parent, const char* child, bool anyKind) = 0;
    // The document-type definitions, or null.
    virtual CDTY_VTL* GetDocTypes() const = 0;

protected:
    ~ITypeModel() = default;
};
