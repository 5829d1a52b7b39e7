# Compiler settings shared by every target.
#
# The analysis must give the same bits as other implementations: no fused
# multiply-add contraction, no fast-math, no host-specific instruction sets.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options(
  -Wall
  -Wextra
  -Wpedantic
  -Wshadow
  -Wnon-virtual-dtor
  -Wold-style-cast
  -Wcast-align
  -Wunused
  -Woverloaded-virtual
  -Wdouble-promotion
  -Wformat=2
  -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports overlapping copies inside std::string at -O3 that cannot happen.
  add_compile_options(-Wno-restrict)
endif()
if(FRINGE_WERROR)
  add_compile_options(-Werror)
endif()

# Code that runs once per process needs no -O3: parsing a command line with
# CLI11 costs seconds of compiling per translation unit, and half as much at -O1
# (the later flag wins over the build type's).
set(FRINGE_RUN_ONCE_OPTIONS $<$<CONFIG:Release>:-O1>)

# clang links the sanitized builds' large binaries faster with lld.
find_program(FRINGE_LLD ld.lld)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND FRINGE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(FRINGE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC and clang announce ASan differently; tests that measure memory ask this.
  add_compile_definitions(FRINGE_SANITIZED)
endif()

if(FRINGE_COVERAGE)
  # Line counts for scripts/coverage.sh; never set for a build that is shipped.
  add_compile_options(--coverage)
  add_link_options(--coverage)
endif()

if(WIN32)
  # Windows has no separate loader path for the module's C++ runtime: carry it.
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX
                          WIN32_LEAN_AND_MEAN)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
