#pragma once
// The argument of a folder's new-key request ("FIELD='start value',D0:4:4 REV='A'") read into
// the five texts that the key procedures get, with the counter description of the first field.
// Pure: the folder's fields come from the caller's lookup, the error-log lines (code 2082) are
// handed back in order. 8-bit texts; any thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the scan needs of one field of the folder.
struct KeyGenFieldInfo {
    long length = 0; // the field's defined length
    long type = 0;   // its ADO type
};

// The field of that name as the folder's GetFieldNo finds it, or none.
using KeyGenFieldLookup = std::function<std::optional<KeyGenFieldInfo>(const std::string& name)>;

struct KeyGenRequest {
    std::string fieldNames;    // the field names in order, joined by ","
    std::string fieldLengths;  // their defined lengths in decimal, joined by ","
    std::string startValues;   // the start values in order, joined by ","
    std::string furtherValues; // "," and the start value of every field after the first
    std::string genSpec;       // a counter description "[0]:offset:length:step" or one letter
    bool counter = false;      // a counter description was read
};

// Reads the argument into request. messages receives the 2082 lines: the warnings (unbalanced
// quotes, a start value too short for its counter) and the refusal. False when the request is
// refused (an unknown field, no "=" after a field name, neither generation type nor further pair
// after the first pair, a counter on a long text field).
bool ScanKeyGenArgument(const std::string& argument, const std::string& folderName,
                        const KeyGenFieldLookup& lookup, KeyGenRequest& request,
                        std::vector<std::string>& messages);
