# Checks the include lines of the program's sources:
#  - no relative include climbs out of its file's folder ("../"): the include
#    roots of the layers stop only plain includes, so such a line would let a
#    folder reach a layer above it;
#  - a screen folder includes only the screen folders it may use (SCREEN_EDGES);
#  - no two windows (the u* files of screens/) include each other: a window
#    reaches the one that opened it through what that one offers in base/.
# Usage: cmake -DROOT=<source dir> -P CheckIncludes.cmake
# Prints every offending line and fails when there is one.
cmake_minimum_required(VERSION 3.25)

# Which screen folders each screen folder may include (besides itself).
set(SCREEN_EDGES
  "base|"
  "main|base"
  "cash|base"
  "clients|base"
  "partners|base"
  "pharmacy|base,clients"
  "vouchers|base,clients"
  "clinic|base,clients,vouchers"
  "quotes|base,clients,vouchers")

foreach(edge ${SCREEN_EDGES})
  string(REGEX REPLACE "\\|.*" "" from "${edge}")
  string(REGEX REPLACE "^[^|]*\\|" "" to "${edge}")
  string(REPLACE "," ";" to "${to}")
  set(allowed_${from} ${to})
  list(APPEND known ${from})
endforeach()

# Every source folder of the tree; build trees and data stay out.
file(GLOB folders RELATIVE ${ROOT} LIST_DIRECTORIES true ${ROOT}/*)
list(FILTER folders EXCLUDE REGEX "^(build.*|var|docs|\\..*)$")
set(faults "")
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${ROOT} ${f})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    set(screen "")
    set(window "")
    if(rel MATCHES "^(screens/[^/]+/u[A-Z][A-Za-z0-9]*)\\.(cpp|h)$")
      set(window ${CMAKE_MATCH_1})
    endif()
    if(rel MATCHES "^screens/([^/]+)/")
      set(screen ${CMAKE_MATCH_1})
      if(NOT screen IN_LIST known)
        string(APPEND faults "${rel}: screen folder '${screen}' has no line in SCREEN_EDGES\n")
      endif()
    endif()
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
      if(inc MATCHES "(^|/)\\.\\./")
        string(APPEND faults "${rel}: climbs out of its folder: #include \"${inc}\"\n")
      elseif(screen AND inc MATCHES "^screens/([^/]+)/")
        set(target ${CMAKE_MATCH_1})
        if(NOT target STREQUAL screen AND NOT target IN_LIST allowed_${screen})
          string(APPEND faults "${rel}: screens/${screen} may not include screens/${target}: #include \"${inc}\"\n")
        endif()
      endif()
      if(window AND inc MATCHES "^(screens/[^/]+/u[A-Z][A-Za-z0-9]*)\\.h$" AND NOT CMAKE_MATCH_1 STREQUAL window)
        list(APPEND window_edges "${window}>${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(edge ${window_edges})
  string(REPLACE ">" ";" ends "${edge}")
  list(GET ends 0 a)
  list(GET ends 1 b)
  if("${b}>${a}" IN_LIST window_edges AND a STRLESS b)
    string(APPEND faults "${a} and ${b}: two windows include each other\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Include lines against the layers:\n${faults}")
endif()
message(STATUS "include lines: every one within its layer")
