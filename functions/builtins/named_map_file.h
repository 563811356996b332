#pragma once
// The saved-map file of "___Map dumpAll": every map of a registry written as an ini file.

class NamedMap;

// Writes the file fresh at the path as written: its missing folders are made and an old file is
// deleted first. Each map with a name becomes a section of that name, in name order, holding its
// entries with a key, in key order. An entry the ini file cannot hold (a line break, an "=" in
// the key) is left out with the ini library's own error-log line. 0; -1 with an error-log line
// (11000) naming the path when the file cannot be written.
int WriteNamedMapsFile(const NamedMap& maps, const char* path);
