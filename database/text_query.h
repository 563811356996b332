#pragma once
// Small helpers of both SQL dialects for building statement texts, running them as text on an ADO
// connection and reading their first column. They raise _com_error (ADO) or throw a long (a
// conversion that fails); callers catch both. No state; any thread that owns the connection.

#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_variant.h"

#include <string>
#include <vector>

struct ISession;

namespace database {

// The text with every occurrence of the character doubled.
std::string Doubled(const std::string& text, char c);
// The text for use inside an SQL string literal: every single quote doubled.
std::string QuoteLiteral(const std::string& text);
// The name, preceded by the owner and a dot when an owner is given.
std::string QualifiedName(BSTR owner, const std::string& name);
// The text with its ASCII letters in upper case.
std::string UpperAscii(std::string text);
// The session's database trace mask; 0 without a session.
int TraceMask(ISession* session);
// Runs a statement as text and returns its result set; a null connection raises E_POINTER.
_RecordsetPtr RunText(_Connection* connection, const std::string& statement);
// True when the result set is at its end and at its beginning at once.
bool IsEmpty(const _RecordsetPtr& records);
// The value of the first column of the current row (raises at the end of the rows).
CComVariant FirstColumn(const _RecordsetPtr& records);
// The value converted to the type; a value that cannot be converted is thrown as a long.
CComVariant Converted(const VARIANT& value, VARTYPE type);
// The value as an 8-bit text; empty for null or no value.
std::string ValueText(const VARIANT& value);
// The rows of a query run as text, each the texts of its columns (ValueText); the result set is
// closed before it returns.
std::vector<std::vector<std::string>> RowTexts(_Connection* connection,
                                               const std::string& statement);
// Closes a result set that is still open and releases it; never fails the caller.
void CloseIfOpen(_RecordsetPtr& records);

} // namespace database
