# Helpers shared by every CMakeLists of the project.

# corvantis_record_library(<Name> SOURCES ...): a record library as `<Name>.so` in the program
# folder, loaded at run time by bare name, never linked.
function(corvantis_record_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
                                             CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${name} PRIVATE corvantis_common ${ARG_LIBS})
endfunction()

# corvantis_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...]): a Qt Test suite run by CTest
# offscreen. The label `engine` marks a suite that runs once more on a database server
# (scripts/test.sh --server); such a suite makes its database directories with
# TestDatabaseServer::prepareDirectory.
# Test executables live outside the program folder, so a test never finds a database or a
# library there by accident; they reach the program folder through their RUNPATH and
# CORVANTIS_PROGRAM_FOLDER.
function(corvantis_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        BUILD_RPATH "${CORVANTIS_BIN_DIR}")
    target_link_libraries(${name} PRIVATE corvantis_testsupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVANTIS_PROGRAM_FOLDER=${CORVANTIS_BIN_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
