/*
 * Packs the entries one by one through libzip and writes them out on closing; a link is an entry
 * whose Unix mode says symbolic link.
 */
#include "platform/vtlzip/zip_archive_maker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace ziptest {

void MakeArchive(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, contents] : entries) {
        const bool link = name.starts_with("@");
        // The source does not own the bytes (last argument 0), so the entries must outlive
        // zip_close, which reads them.
        zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, link ? name.c_str() + 1 : name.c_str(), source, 0);
        ASSERT_GE(index, 0) << name;
        // The Unix mode belongs in the upper 16 bits of the external attributes, hence the shift.
        if (link)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace ziptest
