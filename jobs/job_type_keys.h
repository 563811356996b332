#pragma once
// The job-type key list of a job-server start: decimal keys separated by commas, blanks allowed
// around them ("1,2", " 1 , 2 ", "12.00000"). Only such a list becomes the body of the poll's
// SQL IN list. Pure function; any thread.

#include <string_view>

namespace jobs {

// Whether the text is a non-empty list of that form.
bool IsJobTypeKeyList(std::string_view keys);

} // namespace jobs
