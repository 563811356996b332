# Sanitizer and fuzzing options of the build. Included from the root CMakeLists.txt before any
# target is made, so every object of the tree (library, tests, tools) is built the same way.

set(VANTREL_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
option(VANTREL_FUZZ "Build the libFuzzer targets of fuzz/ (needs clang)" OFF)

if(VANTREL_SANITIZE)
    set(sanitize_flags -fsanitize=${VANTREL_SANITIZE} -fno-omit-frame-pointer)
    if(VANTREL_SANITIZE MATCHES "undefined")
        # Undefined behaviour stops the program, so a test cannot pass over it.
        list(APPEND sanitize_flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${sanitize_flags})
    # The checked builds optimise less and keep line tables alone, all that the sanitizers'
    # reports show: they check the same code, which compiles faster.
    foreach(flags CMAKE_CXX_FLAGS_RELWITHDEBINFO CMAKE_C_FLAGS_RELWITHDEBINFO)
        string(REPLACE "-O2 -g" "-O1 -g1" ${flags} "${${flags}}")
    endforeach()
    add_link_options(${sanitize_flags})
endif()

if(VANTREL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VANTREL_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    # Coverage for the fuzzer in every object; the fuzz targets link the fuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
