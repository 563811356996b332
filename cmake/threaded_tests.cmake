# The ThreadSanitizer build runs only the tests of tests/threaded_tests.txt, so it compiles only
# the test files that hold them. vantrel_threaded_sources(<folder> <sources> <out>) keeps the files
# of a test folder that define a test whose name ("<folder>/<Suite>.<Test>", also under an
# instantiation prefix "<folder>/<Prefix>/<Suite>.<Test>") one of the list's patterns matches, and
# every file of the folder that defines no test (the folder's fixtures and helpers); <out> is
# empty when no test of the folder is listed.

file(STRINGS ${CMAKE_SOURCE_DIR}/tests/threaded_tests.txt vantrel_threaded_patterns
     REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/tests/threaded_tests.txt)

function(vantrel_threaded_sources folder sources out)
    set(kept)
    set(helpers)
    foreach(src IN LISTS sources)
        file(STRINGS ${src} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
        if(NOT lines)
            list(APPEND helpers ${src})
            continue()
        endif()
        set(match FALSE)
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[A-Z_]+\\( *([A-Za-z0-9_]+) *, *([A-Za-z0-9_]+).*" "\\1.\\2" name
                                 "${line}")
            foreach(pattern IN LISTS vantrel_threaded_patterns)
                if("${folder}/${name}" MATCHES "${pattern}" OR
                   "${folder}/Personalities/${name}" MATCHES "${pattern}")
                    set(match TRUE)
                    break()
                endif()
            endforeach()
            if(match)
                break()
            endif()
        endforeach()
        if(match)
            list(APPEND kept ${src})
        endif()
    endforeach()
    if(kept)
        set(${out} ${kept} ${helpers} PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()
