#pragma once
// Whether the preview program is installed apart from the program: the preview path
// (VTLPREVIEWPATH) lies outside the program directory (VTLEXE) and holds the preview's ini file.
// Plain function; the dictionary does its own locking.

class QELENV;

// Compares upper-case copies of both paths ("\" taken as "/"): false when the preview path
// begins with the program directory; else true when "ruziv.ini" in the preview directory (named
// with its own case) exists and is readable.
bool preview_installed(const QELENV& env);
