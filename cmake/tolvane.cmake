# tolvane_library(name DEPS ... TEST_DEPS ... [TEST_LOCK lock])
# One static library per folder from its *.cpp files; the folder's *_test.cpp
# files make one test binary, with the folder's test support from
# tests/<name>/*.cpp (which also names the native areas the binary runs with).
# TEST_LOCK runs the binary's tests one at a time (a ctest resource lock).
set(TOLVANE_EMULATED_FOLDERS base core printers render drop update backup)

function(tolvane_library name)
    cmake_parse_arguments(ARG "" "TEST_LOCK" "DEPS;TEST_DEPS;TEST_ENV" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()

    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(tests)
        file(GLOB support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
        add_executable(${name}_test ${tests} ${support})
        target_link_libraries(${name}_test PRIVATE ${name} ${ARG_TEST_DEPS} testkit
                              GTest::gmock GTest::gtest_main)
        set_target_properties(${name}_test PROPERTIES TOLVANE_TEST ON)
        target_compile_definitions(${name}_test PRIVATE
            TOLVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            TOLVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
        # An empty value would swallow the property after it.
        set(props)
        if(ARG_TEST_ENV)
            list(APPEND props ENVIRONMENT "${ARG_TEST_ENV}")
        endif()
        if(ARG_TEST_LOCK)
            list(APPEND props RESOURCE_LOCK ${ARG_TEST_LOCK})
        endif()
        # A cross build's tests run under emulation, those of the folders that
        # reach no desktop (ctest -L emulated, from the slow test arm64).
        # One label: discovery flattens a list into separate properties.
        if(CMAKE_CROSSCOMPILING AND name IN_LIST TOLVANE_EMULATED_FOLDERS)
            list(APPEND props LABELS emulated)
        endif()
        gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
    endif()
endfunction()
