# Builds zlib's contrib/minizip as a DLL, as Debian's libminizip is built from the
# same folder (ioapi, mztools, unzip, zip; iowin32 on Windows). Copied into the
# minizip source folder as CMakeLists.txt by scripts/windows-deps.
cmake_minimum_required(VERSION 3.16)
project(minizip VERSION 1.1 LANGUAGES C)
find_package(ZLIB REQUIRED)
add_library(minizip SHARED ioapi.c mztools.c unzip.c zip.c iowin32.c)
target_link_libraries(minizip PRIVATE ZLIB::ZLIB)
set_target_properties(minizip PROPERTIES WINDOWS_EXPORT_ALL_SYMBOLS ON)
install(TARGETS minizip RUNTIME DESTINATION bin ARCHIVE DESTINATION lib LIBRARY DESTINATION lib)
install(FILES crypt.h ioapi.h mztools.h unzip.h zip.h iowin32.h DESTINATION include/minizip)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/minizip.pc
"prefix=${CMAKE_INSTALL_PREFIX}
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: minizip
Description: Minizip zip file manipulation library
Version: ${PROJECT_VERSION}
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir} -I\${includedir}/minizip
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/minizip.pc DESTINATION lib/pkgconfig)
