# Shared build rules: the flags every translation unit gets, the one game library that all
# modules add their sources to, the program and the test executables.

# Code generation that the PS1 memory model and the crash handler rely on.
set(ZEPT_CODEGEN_FLAGS
  -msse2 -mfpmath=sse -ffp-contract=off -fno-strict-aliasing -fwrapv
  -fno-omit-frame-pointer -mstackrealign)
set(ZEPT_DEFINES _FILE_OFFSET_BITS=64 _TIME_BITS=64)
set(ZEPT_WARNINGS -Wall -Wextra -Wno-unused-parameter)

add_compile_options(${ZEPT_CODEGEN_FLAGS})

# Line tables only in the debug information: crash reports, the symbolizer and the sanitizers
# still name every line, at a fraction of the disk (./test.sh's three builds, where every test
# carries the whole game library, would otherwise take many gigabytes).
option(ZEPT_LINE_DEBUG_INFO "Keep only line tables in the debug information" OFF)
if(ZEPT_LINE_DEBUG_INFO)
  add_compile_options(-g1)
endif()

# The sanitizer build (./test.sh's third): AddressSanitizer and UndefinedBehaviorSanitizer in
# every translation unit, an undefined behaviour ends the test that met it. With ZEPT_FUZZ
# (clang only) the code is also instrumented for libFuzzer and tests/fuzz builds its targets.
option(ZEPT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZEPT_FUZZ "Build the libFuzzer targets of tests/fuzz (clang; implies ZEPT_SANITIZE)" OFF)
if(ZEPT_FUZZ)
  set(ZEPT_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(ZEPT_SANITIZE)
  # Calls through PS1 addresses land on the binding's jumps, which carry no function type for
  # the function-type check to compare: that check alone is left out.
  set(ZEPT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND ZEPT_SANITIZER_FLAGS -fno-sanitize=function)
  endif()
  add_compile_options(${ZEPT_SANITIZER_FLAGS})
  add_link_options(${ZEPT_SANITIZER_FLAGS})
  add_compile_definitions(ZEPT_SANITIZED=1)
endif()
# The coverage build for developers (tools/game_run/coverage.py): gcc's line counters in every
# translation unit, unoptimised so that each line counts as written. The program's own exits
# write the counters before they end the process (host_exit).
option(ZEPT_COVERAGE "Build with gcc's coverage counters (--coverage)" OFF)
if(ZEPT_COVERAGE)
  add_compile_options(--coverage -O0)
  add_link_options(--coverage)
  add_compile_definitions(ZEPT_COVERAGE=1)
endif()
add_compile_definitions(${ZEPT_DEFINES})
if(WIN32)
  # ISO C99 printf and scanf in the C runtime, as on every host.
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 _USE_MATH_DEFINES
    SDL_MAIN_HANDLED)
  add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/runtime/host/win32/setenv_shim.h")
  # Every program carries its C, C++ and thread runtimes (no mingw DLLs beside it).
  add_link_options(-static)
else()
  # A fixed load address keeps the addresses of crash reports meaningful (tools/symbolize).
  add_compile_options(-fno-pie)
  add_link_options(-no-pie)
  # Every test carries the whole game library: its debug information is kept compressed.
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# All modules' sources go into this one static library. It is linked whole into the program
# and into every test, because PS1 bindings register themselves from static objects.
add_library(zept_core STATIC)
target_include_directories(zept_core PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(zept_core PRIVATE ${ZEPT_WARNINGS})
target_link_libraries(zept_core PUBLIC SDL2::SDL2 Threads::Threads ${CMAKE_DL_LIBS})
if(WIN32)
  target_compile_definitions(zept_core PUBLIC ZEPT_WIN32=1)
  target_link_libraries(zept_core PUBLIC shell32 ole32 uuid)
else()
  target_compile_definitions(zept_core PUBLIC ZEPT_POSIX=1)
endif()
find_package(Threads REQUIRED)

# Adds every folder below ROOT that holds a CMakeLists.txt, at any depth, unless a folder above
# it (below ROOT) has one of its own and so adds it itself. Globbed for the CMakeLists.txt files
# themselves, so a new module folder re-runs CMake.
function(zept_add_tree root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${root}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(list_file ${lists})
    get_filename_component(child "${list_file}" DIRECTORY)
    set(owned FALSE)
    get_filename_component(parent "${child}" DIRECTORY)
    while(NOT parent STREQUAL root AND NOT owned)
      if(EXISTS "${parent}/CMakeLists.txt")
        set(owned TRUE)
      endif()
      get_filename_component(parent "${parent}" DIRECTORY)
    endwhile()
    if(NOT owned)
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${child}")
      add_subdirectory("${child}" "${PROJECT_BINARY_DIR}/modules/${rel}")
    endif()
  endforeach()
endfunction()

# zept_sources(file...): adds sources of the calling folder to the game library.
# A file that is not there yet (someone is still writing it) is passed over with a warning, so
# one unfinished module does not stop everybody's build; anything that needs it fails to link.
function(zept_sources)
  foreach(src ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
      target_sources(zept_core PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    else()
      message(WARNING "missing source ${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
  endforeach()
endfunction()

function(zept_link_core target)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zept_core>")
  target_link_libraries(${target} PRIVATE SDL2::SDL2 Threads::Threads ${CMAKE_DL_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ZEPT_WARNINGS})
  if(WIN32)
    # PS1 addresses are above 2 GB.
    target_link_options(${target} PRIVATE -Wl,--large-address-aware)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:SDL2::SDL2>" "$<TARGET_FILE_DIR:${target}>")
  endif()
endfunction()

function(zept_add_program)
  add_executable(zept runtime/startup/main.cpp)
  zept_link_core(zept)
  set_target_properties(zept PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
endfunction()

# zept_test(NAME SOURCES file... [LABELS label...] [TIMEOUT seconds]): one GoogleTest
# executable, linked with the whole game library and the test support (PS1 memory mapped once per
# process). A test still running after TIMEOUT seconds (default 300) is stopped as hung.
function(zept_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  zept_link_core(${name})
  target_link_libraries(${name} PRIVATE zept_test_support zept_game_image)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
  if(WIN32)
    # The Windows linker cannot compress debug information; the tests go without it.
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
  endif()
  if(T_LABELS)
    gtest_discover_tests(${name} WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/tests"
      PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 120)
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/tests"
      PROPERTIES TIMEOUT ${T_TIMEOUT} DISCOVERY_TIMEOUT 120)
  endif()
endfunction()
