#pragma once
// What the element import reads of staged rows: whether a staged key is a decimal number, a key
// in one spelling, keys in lists short enough for any server, and the staged elements of a set
// of keys (ReadStagedElements). Values of staged rows enter criteria only after these tests.
// Used on the session's calling thread.

#include "base/item_lists.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_ptr.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

struct IVantrelFolder;

namespace exchange {

// Digits with at most one decimal point, and at least one digit.
bool IsDecimalNumber(const std::string& text);
// A decimal number without leading zeros and without a fraction of zeros ("0301.500" gives
// "301.5", "302.00000" gives "302"), so that one key has one text; any other text unchanged.
std::string CanonicalKey(const std::string& text);

// Staged keys ordered by their numeric value (equal values by text), any other text after the
// numbers, in text order.
struct KeyOrder {
    bool operator()(const std::string& a, const std::string& b) const;
};
using KeySet = std::set<std::string, KeyOrder>;

// Keys in lists of at most kMaxListItems, as every statement with a list of keys writes them.
using base::kMaxListItems;
using base::ListsOf;

// One staged element: its row in the staging folder and its staged status id.
struct StagedElement {
    CComPtr<IRecordBuffer> record;
    std::string status;
};
using StagedElements = std::map<std::string, StagedElement, KeyOrder>; // canonical key -> row

// The rows of the staging folder whose QELKEY is one of the keys (decimal numbers), read in
// selections of at most kMaxListItems keys each: each by its key ("#QELKEY", canonical) with its
// status id ("#(status:id)"). A row that cannot be read is missing; none without keys, for a
// folder that cannot be read, or when a read fails (the caller finds rows missing).
StagedElements ReadStagedElements(IVantrelFolder* folder, const KeySet& keys);

} // namespace exchange
