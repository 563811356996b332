# The .NET bridge's tools: the Mono runtime that platform/dotnet embeds (pkg-config "mono-2") and
# the C# compiler mcs that builds the assemblies. Included from the root CMakeLists.txt before the
# folders' libraries are made. vantrel_assembly() builds one assembly; it is compiled again only
# when one of its sources or referenced assemblies changes.

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(MONO QUIET IMPORTED_TARGET mono-2)
endif()
if(NOT MONO_FOUND)
    message(FATAL_ERROR "The Mono runtime (pkg-config mono-2, Debian libmono-2.0-dev) is missing: "
                        "run ./scripts/install_deps.sh")
endif()
find_program(VANTREL_MCS mcs)
if(NOT VANTREL_MCS)
    message(FATAL_ERROR "The C# compiler mcs (Debian mono-mcs) is missing: "
                        "run ./scripts/install_deps.sh")
endif()

# vantrel_assembly(<name> DIRECTORY <folder> SOURCES <file>... [REFERENCES <assembly>...])
# builds the library assembly <folder>/<name>.dll from the C# sources, referencing the assemblies
# given by path; the target assembly_<target name> (default <name>) stands for it.
function(vantrel_assembly name)
    cmake_parse_arguments(ARG "" "DIRECTORY;TARGET" "SOURCES;REFERENCES" ${ARGN})
    if(NOT ARG_TARGET)
        set(ARG_TARGET ${name})
    endif()
    set(output ${ARG_DIRECTORY}/${name}.dll)
    set(references)
    foreach(reference IN LISTS ARG_REFERENCES)
        list(APPEND references -r:${reference})
    endforeach()
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_DIRECTORY}
        COMMAND ${VANTREL_MCS} -nologo -target:library -optimize+ -warnaserror+ -out:${output}
                ${references} ${ARG_SOURCES}
        DEPENDS ${ARG_SOURCES} ${ARG_REFERENCES}
        COMMENT "Building the assembly ${output}"
        VERBATIM)
    add_custom_target(assembly_${ARG_TARGET} ALL DEPENDS ${output})
endfunction()
