find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)

# Each gives a target PkgConfig::<name>.
pkg_check_modules(botan REQUIRED IMPORTED_TARGET botan-2)
pkg_check_modules(curl REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(fmt REQUIRED IMPORTED_TARGET fmt)
pkg_check_modules(icu REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(libssh REQUIRED IMPORTED_TARGET libssh)
find_library(RE2_LIBRARY re2 REQUIRED)  # its pkg-config file would set the language standard back to C++11

# Asio and Boost.JSON are compiled once, in core/base/boost_sources.cpp.
add_compile_definitions(BOOST_ASIO_SEPARATE_COMPILATION BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_HAS_CO_AWAIT
                        BOOST_ASIO_HAS_STD_COROUTINE BOOST_ASIO_HAS_STD_INVOKE_RESULT BOOST_JSON_NO_LIB)
