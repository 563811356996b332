#pragma once
// The demo configuration of a demonstration database: the schema files of the "demo" subfolder
// (element types with menu modules, a folder type), written into the configuration table of an
// existing database file; and the sample plug-ins of the "plugins" subfolder, added to a database
// that holds the demo configuration. Throws ServerError; writes nothing on failure. No state.

#include <string>

namespace tools {

void AddDemoConfiguration(const std::string& database_file);
// DEMO.ITEM's modules of the sample library "vtlsample.dll" and the sample assembly
// VtlSamplePlugin.dll beside the module.
void AddDemoPlugins(const std::string& database_file);

} // namespace tools
