#pragma once
// Revision keys of documents and parts: their order (a longer revision stands above a shorter
// one, among equally long ones the higher without regard to case) and the next key after one, in
// the alphabet that a key-generation range names. Plain functions; any thread.

#include <string>

// Whether revision a stands above revision b.
bool revision_above(const std::string& a, const std::string& b);

// The alphabet of the range's first character: "A" the capital letters, "a" the small ones, "X"
// the digits and capitals, "x" the digits and small letters, "0" decimal numbers; any other
// character (or none) counts as "A".
char revision_range(const std::string& range);
// The key a range starts with when nothing has a revision yet: "A", "a", or "1".
const char* revision_default_start(char range);
// The key after revision in the range. Decimal: the leading digits as a number plus one, counted
// digit by digit (never an overflow), with as many leading characters of revision in front as
// keep it as long as before ("0099" gives "0100"). Otherwise counted like an odometer from the
// last character: the alphabet's last character turns into its first and carries; any other
// turns into the next one (a character outside the alphabet into the first); a carry beyond the
// first character puts the alphabet's first in front ("Z" gives "AA").
std::string revision_successor(const std::string& revision, char range);
