#pragma once
// The value of an integer parameter of a command, read from its text by one rule for every
// dialect: a number of 32 bits as atoi reads it; a longer one refuses the command rather than
// passing on its low bits or a bound.

#include "platform/ado/parameter.h"

#include <string>

// The 4-byte integer of the text (leading white space, a sign, digits; 0 without digits). A
// number beyond the 32-bit range throws a _com_error (DISP_E_OVERFLOW) whose error object, also
// left as the calling thread's error, names the text and the parameter (by its name, else by its
// position) and has the source (the method that runs the command).
LONG IntegerParameterValue(const std::string& text, _Parameter* parameter, LONG position,
                           const char16_t* source);
