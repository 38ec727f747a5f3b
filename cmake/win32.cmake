# Win32 settings of the build (MinGW-w64 i686, cmake/mingw-i686.cmake).
# Included from the top CMakeLists.txt after the zivuder target is defined.

# Zivuder.dll carries its own libgcc, libstdc++ and winpthread, so it needs
# only what every Windows system has (KERNEL32, msvcrt). So do the programs
# that only load it. The stand-in suite and the programs that use its C++
# interface share the GCC runtime DLLs instead: a C++ exception crosses a DLL
# boundary only when both sides use the one unwinder of libgcc_s_dw2-1.dll.
set(ZIVUDER_WIN32_STATIC_TARGETS zivuder zivuder-call zivuder-c-caller zivuder-dll-test zivdep zivdepuser)
foreach(runtime_dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_dll}
                  OUTPUT_VARIABLE runtime_dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime_dll_path}")
    # winpthread lives with the MinGW libraries, not with GCC's.
    find_file(runtime_dll_path_${runtime_dll} ${runtime_dll} PATHS /usr/${ZIVUDER_MINGW_PREFIX}/lib NO_DEFAULT_PATH)
    set(runtime_dll_path "${runtime_dll_path_${runtime_dll}}")
  endif()
  if(NOT EXISTS "${runtime_dll_path}")
    message(FATAL_ERROR "MinGW runtime ${runtime_dll} not found")
  endif()
  file(COPY ${runtime_dll_path} DESTINATION ${CMAKE_BINARY_DIR})
endforeach()

# Zivuder.dll: no "lib" prefix, the export table from the module-definition
# file (plain names only).
set_target_properties(zivuder PROPERTIES PREFIX "" OUTPUT_NAME Zivuder)
target_sources(zivuder PRIVATE ${CMAKE_SOURCE_DIR}/programa/Zivuder.def)
# Each name in the file must match its function's convention exactly: a plain
# (cdecl) name the linker would quietly bind to a stdcall symbol, or the
# reverse, fails the link instead of corrupting the caller's stack.
target_link_options(zivuder PRIVATE -Wl,--disable-stdcall-fixup)

# The rest is set once the directory's targets all exist.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zivuder_win32_targets)

function(zivuder_win32_targets)
  # vornsuite.dll, named as the module libraries are named.
  set_target_properties(vornsuite PROPERTIES PREFIX "" OUTPUT_NAME vornsuite)

  if(ZIVUDER_TESTS)
    if(TARGET zivtestmod)
      set_target_properties(zivtestmod PROPERTIES PREFIX "" OUTPUT_NAME ZivTestMod)
    endif()

    # The Win32 side of the runtime, with two module libraries in a directory
    # of their own, one importing the other.
    target_sources(zivuder-tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/win32/platform_test.cpp)
    add_library(zivdep SHARED ${CMAKE_SOURCE_DIR}/tests/win32/dep_module.cpp)
    add_library(zivdepuser SHARED ${CMAKE_SOURCE_DIR}/tests/win32/dep_user_module.cpp)
    target_link_libraries(zivdepuser PRIVATE zivdep)
    set_target_properties(zivdep PROPERTIES OUTPUT_NAME ZivDep)
    set_target_properties(zivdepuser PROPERTIES OUTPUT_NAME ZivDepUser)
    set_target_properties(zivdep zivdepuser PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/win32-modules)
    add_dependencies(zivuder-tests zivdepuser)

    # The real DLL, loaded by name the way a channel application loads it.
    add_executable(zivuder-dll-test ${CMAKE_SOURCE_DIR}/tests/win32/dll_test.cpp)
    target_link_libraries(zivuder-dll-test PRIVATE GTest::gtest GTest::gtest_main)
    add_dependencies(zivuder-dll-test zivuder vornsuite)
  endif()

  foreach(target zivuder zivuder-call zivuder-c-caller vornsuite zivuder-seed zivuder-tests zivuder-dll-test zivtestmod zivdep zivdepuser)
    if(NOT TARGET ${target})
      continue()
    elseif(target IN_LIST ZIVUDER_WIN32_STATIC_TARGETS)
      target_link_options(${target} PRIVATE -static)
    else()
      target_link_options(${target} PRIVATE -shared-libgcc)
    endif()
  endforeach()
endfunction()

# GoogleTest has no MinGW package: build it from the sources Debian ships
# (package googletest, /usr/src/googletest), without our warning flags.
if(ZIVUDER_TESTS)
  set(ZIVUDER_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the Win32 build")
  include(FetchContent)
  FetchContent_Declare(GTest SOURCE_DIR ${ZIVUDER_GTEST_SOURCE_DIR} OVERRIDE_FIND_PACKAGE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  get_directory_property(zivuder_compile_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  FetchContent_MakeAvailable(GTest)
  # find_package(GTest) then takes the targets just made.
  set(CMAKE_FIND_PACKAGE_PREFER_CONFIG TRUE)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${zivuder_compile_options}")
endif()
