#pragma once
// NearSortValue: finds, among candidate texts offered one by one, the one that equals a searched
// value (exactly, else ignoring case) or else comes closest below it; "?" in the searched value
// matches any character. One object serves one search on one thread.

#include <string>

class NearSortValue {
public:
    // Keeps the searched value as ANSI (code page 1252) texts; a null or empty value leaves the
    // object empty.
    explicit NearSortValue(const char16_t* value);

    // Compares candidate (ANSI) at position in mode 0 (case-sensitive) and mode 1 (ignoring
    // case). Returns the first mode with an exact match so far, or -1 (also when empty or for a
    // null candidate).
    int Offer(const char* candidate, int position);
    // The position of an exact match (mode 0 first), else of the candidate closest below the
    // value (mode 0 on a tie); -1 when empty or nothing suitable was offered.
    int BestPosition() const;
    // Forgets the searched value and every candidate.
    void Reset();

private:
    double Distance(int mode, const char* candidate) const;

    double m_bestDistance[2];
    int m_bestPosition[2];
    std::string m_value;      // the searched value in code page 1252
    std::string m_upperValue; // the same, upper-cased
};
