#pragma once
// Makers of the layer's objects for its own use; each returns one reference for the caller.

#include "platform/com/com_variant.h"

#include <string>
#include <utility>
#include <vector>

struct _Command;
struct _Connection;
struct _Parameter;
struct _Recordset;
struct Errors;
struct Properties;

namespace platform::ado {

class ConnectionObject;

_Connection* NewConnection();
_Command* NewCommand();
_Recordset* NewClosedRecordset();
_Parameter* NewParameter();
// A collection of fixed (name, value) properties.
Properties* NewProperties(std::vector<std::pair<std::u16string, CComVariant>> items);
// The live view of the connection's Errors list.
Errors* NewErrors(ConnectionObject& connection);

// The statement of a command text of a command type: "SELECT * FROM " and the name for a table
// (adCmdTable, adCmdTableDirect), made in storage; the text itself otherwise.
std::string_view StatementText(const std::string& text, LONG command_type, std::string& storage);
// The command type that execute options name (adCmdText when they name none).
LONG CommandTypeOf(LONG options);

// The position a collection index names: a number, or a name found by match (case ignored);
// AdoError (adErrItemNotFound) when there is none.
size_t IndexOf(const VARIANT& index, size_t count, const std::vector<std::u16string>& upper_names);
// The text in upper case (ASCII and Latin-1 letters), for lookups without regard to case.
std::u16string UpperCase(std::u16string_view text);

} // namespace platform::ado
