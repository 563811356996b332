#pragma once
// The demo configuration of a demonstration database: the schema files of the "demo" subfolder
// (element types with menu modules, a folder type), written into the configuration table of an
// existing database file. Throws ServerError; writes nothing on failure. No state.

#include <string>

namespace tools {

void AddDemoConfiguration(const std::string& database_file);

} // namespace tools
