# Compiler cache, linker, warnings and sanitizers shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Without this sloppiness ccache refuses every file compiled with a
  # precompiled header (the test programs, the engine libraries).
  set(_ccache ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache})
endif()

find_program(MOLD_PROGRAM mold)
find_program(LLD_PROGRAM ld.lld)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
elseif(LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# GCC 12 reports false positives from inside libstdc++ once its code is
# inlined into ours: std::string's operator+ copying "2^63 bytes" that may
# overlap (-Wrestrict, GCC PR 105329) or lie out of bounds (-Wstringop-overflow,
# -Warray-bounds), vector::insert of four bytes "into a region of size 0", and
# an std::function under std::regex or an std::optional<std::string> "maybe
# uninitialized". Other compilers keep these warnings on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-stringop-overflow -Wno-array-bounds -Wno-maybe-uninitialized)
endif()

# The world's kinds override one overload of a pair their base declares
# (Think with and without a step, GetCommands, the exit points) and call the
# other stays reachable through the base; Clang's -Wall reports each such hiding, GCC's does not.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-overloaded-virtual)
endif()

# The test build (scripts/test) turns warnings into errors.
option(KESTRION_WERROR "Treat compiler warnings as errors" OFF)
if(KESTRION_WERROR)
  set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
endif()

if(KESTRION_SANITIZE)
  # The sanitized build exists to run the tests: -O1 and line tables only
  # keep it a third cheaper to compile than -O2 -g, with usable stacks.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # About eighty sanitized programs of a quarter of a gigabyte each fill a
  # small disk: position-dependent programs need no dynamic relocations (a
  # quarter of each), and compressed line tables still symbolize.
  add_link_options(-no-pie -Wl,--compress-debug-sections=zlib)
endif()
