#pragma once
// The SET options the MS SQL personality serves. An option whose asked setting is what the
// personality always does (NOCOUNT, ARITHABORT, DEADLOCK_PRIORITY; ANSI_NULLS, ANSI_PADDING,
// ANSI_WARNINGS, ANSI_NULL_DFLT_ON, QUOTED_IDENTIFIER and CONCAT_NULL_YIELDS_NULL ON;
// IMPLICIT_TRANSACTIONS, NUMERIC_ROUNDABORT, CURSOR_CLOSE_ON_COMMIT and ANSI_NULL_DFLT_OFF OFF;
// DATEFIRST 7, LANGUAGE us_english, TRANSACTION ISOLATION LEVEL READ COMMITTED, REPEATABLE READ
// or SERIALIZABLE) is taken and does nothing; XACT_ABORT ON | OFF sets the connection's setting
// (vtl_set_xact_abort), and so does DATEFORMAT mdy | dmy | ymd | ydm | myd | dym, any case, as a
// word or in quotes (vtl_set_dateformat: the order in which the connection reads a date written
// in numbers; server_datetime.h); any other option or setting (DATEFORMAT of a variable
// included) is refused with "not served by this personality", so a text that holds it runs none
// of its statements. SET ROWCOUNT, SET IDENTITY_INSERT and SET of a variable are no options here.
// Pure; any thread.

#include "platform/dbserver/statement_items.h"

#include <optional>
#include <string>

namespace platform::dbserver {

// The translation of the statement [i, end) when it is SET of an option: the empty text for an
// option that does nothing; none for another statement. Throws ServerError (not supported) for
// an option or setting not served.
std::optional<std::string> MSSqlSetOption(const StatementItems& items, size_t i, size_t end);

} // namespace platform::dbserver
