# The archive library "vtlzip.so" (the system's "vtlzip.dll"): zip and unzip over libzip, built
# beside the module, which loads it at run time. Its code is also a static library of its own,
# for its tests and its fuzz target; of the module it uses only the code-page conversions and the
# boundary of names on disk, and the one writer of files.

# Through pkg-config: Debian's CMake package of libzip also asks for its command-line tools.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

file(GLOB vtlzip_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/vtlzip/library/*.cpp)
# The names in the argument texts and in archives are converted with the system's code page; the
# names of files, folders and archives are found on disk as the module finds them; extracted files
# and archives are written as the module writes every file, under the file lock every writer keeps.
list(APPEND vtlzip_sources ${CMAKE_SOURCE_DIR}/platform/com/code_page.cpp
     ${CMAKE_SOURCE_DIR}/platform/com/bstr.cpp ${CMAKE_SOURCE_DIR}/platform/os/disk_path.cpp
     ${CMAKE_SOURCE_DIR}/platform/os/path_case.cpp ${CMAKE_SOURCE_DIR}/platform/os/folder_names.cpp
     ${CMAKE_SOURCE_DIR}/platform/os/native_path.cpp ${CMAKE_SOURCE_DIR}/platform/os/file_writer.cpp
     ${CMAKE_SOURCE_DIR}/platform/os/file_lock.cpp)
list(REMOVE_ITEM vtlzip_sources ${CMAKE_SOURCE_DIR}/platform/vtlzip/library/vtlzip_entries.cpp)
add_library(vtlzip_code STATIC ${vtlzip_sources})
target_include_directories(vtlzip_code PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vtlzip_code PUBLIC PkgConfig::LIBZIP)
# Only the two entries leave the shared object.
set_target_properties(vtlzip_code PROPERTIES CXX_VISIBILITY_PRESET hidden
                      VISIBILITY_INLINES_HIDDEN ON)

add_library(vtlzip MODULE ${CMAKE_SOURCE_DIR}/platform/vtlzip/library/vtlzip_entries.cpp)
set_target_properties(vtlzip PROPERTIES PREFIX "" OUTPUT_NAME vtlzip
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(vtlzip PRIVATE vtlzip_code)
