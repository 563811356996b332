#pragma once
// Key texts read as numbers: the relation key of a view record and the keys of the Oracle key
// generator. Pure functions, any thread.

#include <string>

// Replaces the first comma of the text by a point (in place) and reads the number at its start in
// the C locale; 0 when the text does not begin with a number.
double KeyTextToNumber(std::u16string& key);
// Greater than 0 and not NaN.
bool IsPositiveKey(double key);
