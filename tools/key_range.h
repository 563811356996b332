#pragma once
// The key range of a new installation: each installation hands out the keys of its new records
// (the key table QELKEY) from a range of its own, so that records, links and export packages of
// two installations never share a key and a package of one never overwrites an unrelated record
// of another on import. Range n (1 to kKeyRanges) starts the counter at n * kKeyRangeSize, after
// the keys of the rows that the schema and the demo configuration bring (the same in every
// installation). The highest key of the highest range has 11 digits: the export's staging tables
// ("QEL_XEXP_<key>_<six decimals>") and their indexes ("<table>_I<n>") stay within the 30
// characters of an Oracle name. The database keeps its range (table QELKEY_RANGE) and refuses,
// with a reason naming the range and what to do, to move its key table past the range's last
// key, so a key of the next range is never handed out. A database made before it kept its range
// has no such record and no such bound. The database also keeps the installation it was made for
// (platform/dbserver/installation_identity.h), so that a copy of the installation's folder draws
// no key of its original's range. Throws ServerError. The only state is the source of
// ranges.

#include <string>

namespace tools {

inline constexpr long long kKeyRangeSize = 10'000'000;
inline constexpr int kKeyRanges = 9'999;

// A range drawn at random from 1 to kKeyRanges.
int RandomKeyRange();
// The range of a new installation that asks for none: RandomKeyRange, unless a program whose runs
// must repeat (a test program) gave a source of its own. Set the source before any set-up runs.
int DrawKeyRange();
void SetKeyRangeSource(int (*source)());
// Refuses (throws) a range outside 1 to kKeyRanges.
void CheckKeyRange(int range);
// Moves the key table of the database file to the start of the range (1 to kKeyRanges) and keeps
// the range in the database, with the bound at its end.
void StartKeyRange(const std::string& database_file, int range);
// Gives a copied installation (a database whose file is not the one its installation was made
// with) a range of its own: range, or one drawn (0), never the original's. The key table moves to
// the range's start, the range and its bound are replaced, and the database keeps the copy's file
// and folder as its installation, in one transaction. Refuses (throws) a database that is its
// installation's own, one that keeps no installation, and the original's range. The range given.
int GiveCopyItsOwnRange(const std::string& database_file, int range);
// The number with its digits grouped by thousands: 59,999,999.
std::string GroupedDigits(long long number);
// The reason the database gives when the range's keys are used up.
std::string RangeEndReason(int range);

// How much of its range a database has used: the key table's last key among the keys of the
// range. range is 0 for a database that keeps no range.
struct KeyRangeUse {
    int range = 0;
    long long first = 0;   // the key table's start: the range's first key is first + 1
    long long last = 0;    // the range's last key
    long long current = 0; // the last key handed out (first when none)
    long long Used() const { return current - first; }
    long long Left() const { return last - current; }
};
KeyRangeUse ReadKeyRangeUse(const std::string& database_file);

} // namespace tools
