# Builds the SQL files of platform/dbserver/schema/ into the library. Included from the root
# CMakeLists.txt (anywhere after project()), it adds a generated source to the dbserver folder's
# library once every folder is set up; that source registers each file's text with the schema
# registry (platform/dbserver/schema_files.h) when the library loads. Run with -P, this same
# file writes that source.

if(CMAKE_SCRIPT_MODE_FILE)
    # Files of a subfolder (oracle/) belong to the databases of that personality only; they are
    # registered under "<subfolder>/<name>".
    file(GLOB schema_files ${SCHEMA_DIR}/*.sql ${SCHEMA_DIR}/*/*.sql)
    list(SORT schema_files)
    set(text "// Generated from platform/dbserver/schema/*.sql by cmake/dbserver_schema.cmake.\n")
    string(APPEND text "#include \"platform/dbserver/schema_files.h\"\n\nnamespace {\n\n")
    set(index 0)
    foreach(schema_file IN LISTS schema_files)
        file(RELATIVE_PATH name ${SCHEMA_DIR} ${schema_file})
        file(READ ${schema_file} hex HEX)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(APPEND text "const char kSql${index}[] = {${bytes}0};\n")
        string(APPEND text "const platform::dbserver::SchemaFileRegistration "
                           "kFile${index}(\"${name}\", kSql${index});\n\n")
        math(EXPR index "${index} + 1")
    endforeach()
    string(APPEND text "} // namespace\n")
    file(WRITE ${OUTPUT}.tmp "${text}")
    file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
    file(REMOVE ${OUTPUT}.tmp)
    return()
endif()

function(vantrel_embed_schema)
    set(schema_dir ${CMAKE_SOURCE_DIR}/platform/dbserver/schema)
    file(GLOB schema_files CONFIGURE_DEPENDS ${schema_dir}/*.sql ${schema_dir}/*/*.sql)
    set(output ${CMAKE_BINARY_DIR}/generated/dbserver_schema_files.cpp)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DSCHEMA_DIR=${schema_dir} -DOUTPUT=${output}
                -P ${CMAKE_SOURCE_DIR}/cmake/dbserver_schema.cmake
        DEPENDS ${schema_files} ${CMAKE_SOURCE_DIR}/cmake/dbserver_schema.cmake
        VERBATIM)
    target_sources(vantrel_platform_dbserver PRIVATE ${output})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vantrel_embed_schema)
