#pragma once
// Shared support of the fuzz targets: a private working directory for the run (the system writes
// its logs and files into the current directory) and the fuzz input written to a file in it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Makes a fresh temporary directory the current directory, once per process; it is removed
// with its contents when the process exits normally.
void EnterWorkDirectory();

// Writes the bytes to the file name in the working directory, replacing it.
void WriteInput(const std::string& name, const uint8_t* data, size_t size);

} // namespace fuzzsupport
