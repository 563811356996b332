#pragma once
// Classes of ADO data type codes that decide how a value is written into SQL. Pure functions.

// True for the numeric codes adSingle (4), adDouble (5), adDecimal (14), adNumeric (131) and
// adVarNumeric (139).
bool is_ado_numeric(int type);
// True for the text codes adBSTR (8), adChar (129), adWChar (130), adVarChar (200),
// adLongVarChar (201), adVarWChar (202) and adLongVarWChar (203).
bool is_ado_string(int type);
