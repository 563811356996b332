#include "platform/dbserver/schema_files.h"

#include "platform/dbserver/column_fit.h"

#include <algorithm>
#include <mutex>

namespace platform::dbserver {

namespace {

struct Registry {
    std::mutex lock; // guards files
    std::vector<SchemaFile> files;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void RegisterSchemaFile(const char* name, const char* sql) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The shared tables refuse a value that does not fit its column, as the translated ones do.
    registry.files.push_back(SchemaFile{name, WithFitChecks(sql)});
}

std::vector<SchemaFile> SchemaFiles() {
    Registry& registry = TheRegistry();
    std::vector<SchemaFile> files;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        files = registry.files;
    }
    std::sort(files.begin(), files.end(),
              [](const SchemaFile& a, const SchemaFile& b) { return a.name < b.name; });
    return files;
}

} // namespace platform::dbserver
