# Third-party headers that nearly every file needs, compiled once.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/precompiled.cpp CONTENT "")
add_library(precompiled OBJECT ${CMAKE_BINARY_DIR}/precompiled.cpp)
target_precompile_headers(precompiled PRIVATE
    <algorithm> <chrono> <deque> <expected> <filesystem> <functional> <map> <mutex> <optional> <ranges> <set> <span>
    <unordered_map> <utility> <variant> <boost/asio.hpp> <boost/json/value.hpp> <fmt/format.h>)

add_library(test_main OBJECT ${CMAKE_SOURCE_DIR}/tests/unit/main.cpp)

# tessaron_program(<name> SOURCES <file>... USES <target>...)
function(tessaron_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_USES})
    target_precompile_headers(${name} REUSE_FROM precompiled)
    target_compile_options(${name} PRIVATE -fPIC)  # as the precompiled header was
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
endfunction()

# tessaron_library(<name> [USES <target>...] [PRIVATE <target>...] [FOLDERS <subfolder>...] [TEST_USES <target>...])
#
# Makes a library of the current folder's sources, and <name>_test of its *_test.cpp files. Its headers are reachable
# as "<name>/<file>.h" only from targets that use it, so an include against the grain does not build.
function(tessaron_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;PRIVATE;FOLDERS;TEST_USES")
    list(TRANSFORM arg_FOLDERS APPEND /*.cpp)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h ${arg_FOLDERS})
    set(tests ${sources})
    list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
    list(FILTER tests INCLUDE REGEX "_test\\.cpp$")

    set(include_root ${CMAKE_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${include_root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${name} SYMBOLIC)

    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${include_root} ${CMAKE_BINARY_DIR}/generated/${name})
    target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE})
    target_precompile_headers(${name} REUSE_FROM precompiled)
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX OPTIMIZE_DEPENDENCIES ON)

    if(tests)
        tessaron_program(${name}_test SOURCES ${tests}
                         USES ${name} ${arg_PRIVATE} ${arg_TEST_USES} test_main base GTest::gmock)
        add_test(NAME ${name} COMMAND ${name}_test --gtest_brief=1)
    endif()
endfunction()

# tessaron_embed(<library> <constant> <file>)
#
# Compiles a text file in, as tessaron::embedded::<constant> of the header "<library>/embedded/<constant>.h".
function(tessaron_embed library constant file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} text)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/${library}/${library}/embedded/${constant}.h @ONLY CONTENT [[
#pragma once
#include <string_view>
namespace tessaron::embedded {
inline constexpr std::string_view @constant@ = R"embedded(@text@)embedded";
}
]])
endfunction()
