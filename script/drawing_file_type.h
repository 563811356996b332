#pragma once
// The type code of a drawing file of the CAD product the system serves: "KRTX" for its drawing
// files by name, a release code when the file starts with the version mark of that release of
// the drawing format. Plain function; any thread.

#include <string>

// The four-character code of the file at the path ("/" and "\" separate directories): the code of
// the first table row whose extension the path's extension begins with (case ignored); then, when
// no row matched or the matching row also asks for it, the code of the first row whose mark the
// file's first 16 bytes begin with (a file that cannot be read or is shorter keeps the code it
// has). "0000" when nothing matches, and for an empty path or one without extension.
std::string getFileType(const char* path);
