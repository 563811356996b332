#pragma once
// Test support: the text dictionaries shipped beside the module copied into the test's current
// directory, where a session's text dictionary looks for its files first, so that a logged-in
// session shows the shipped wording of its texts.

namespace testsupport {

void CopyShippedTextsHere();

} // namespace testsupport
