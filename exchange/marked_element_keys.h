#pragma once
// What the element import reads of staged rows: whether a staged key is a decimal number and the
// marked elements of a staging folder (CollectMarkedElementKeys). Values of staged rows enter
// criteria only after these tests. Used on the session's calling thread.

#include <map>
#include <string>

struct IVantrelFolder;

namespace exchange {

// Digits with at most one decimal point, and at least one digit.
bool IsDecimalNumber(const std::string& text);

// Staged keys ordered by their numeric value.
struct KeyOrder {
    bool operator()(const std::string& a, const std::string& b) const;
};
using MarkedKeys = std::map<std::string, std::string, KeyOrder>; // key -> staged status id

} // namespace exchange

// The rows of the staging folder with QEL_MARK_FLAG 1: their keys ("#QELKEY", only decimal
// numbers) with their status ids ("#(status:id)") into keys, and the keys joined by "," into
// list. Always true.
bool CollectMarkedElementKeys(IVantrelFolder* folder, exchange::MarkedKeys& keys,
                              std::string& list);
