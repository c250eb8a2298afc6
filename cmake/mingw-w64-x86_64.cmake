# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers (the
# posix thread model, which std::thread needs) and running what was built
# under Wine.
#
# The libraries come from the dependency prefix that scripts/windows-deps.sh
# builds from Debian's source packages. Its folder is keyed by the package
# versions; when ORVL_WINDOWS_DEPS is not given, the script names it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVL_MINGW_TRIPLET}-windres)

if(NOT ORVL_WINDOWS_DEPS)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-deps.sh --print-prefix
                  OUTPUT_VARIABLE ORVL_WINDOWS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0 OR NOT ORVL_WINDOWS_DEPS)
    message(FATAL_ERROR "scripts/windows-deps.sh --print-prefix failed: run scripts/install-deps.sh first")
  endif()
  set(ORVL_WINDOWS_DEPS ${ORVL_WINDOWS_DEPS} CACHE PATH "Prefix of the dependencies built for Windows")
endif()
if(NOT EXISTS ${ORVL_WINDOWS_DEPS}/lib)
  message(FATAL_ERROR "No Windows dependencies in ${ORVL_WINDOWS_DEPS}: run scripts/windows-deps.sh")
endif()
# try_compile projects read this file again; they get the folder as it is.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVL_MINGW_TRIPLET} ${ORVL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only the Windows .pc files, and gives the libraries a
# static link needs (Libs.private: libzip's bcrypt and zlib).
set(ENV{PKG_CONFIG_LIBDIR} ${ORVL_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)

# Everything linked in, winpthread and the C++ runtime too: the program
# imports only Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs (and gtest's listing of their tests) run through Wine, in a
# Wine prefix inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
