# The libraries that the engine links, for the program's build and the fuzz build alike.
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Boost REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# libzip through pkg-config: its Debian CMake package refers to tools that are not installed.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
set(KEST_ENGINE_LIBRARIES Threads::Threads ZLIB::ZLIB Boost::boost nlohmann_json::nlohmann_json PkgConfig::LIBZIP
  OpenSSL::Crypto PkgConfig::XLSXWRITER PkgConfig::PCRE2)
# The web clients' and the tumour records' own: the HTTP library alone loads some thirty more at start.
set(KEST_EXTERNAL_LIBRARIES CURL::libcurl pugixml::pugixml)
