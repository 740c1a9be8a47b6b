# Checks that each layer includes only what it may (run by CTest as `cmake -DROOT=<source dir> -P ...`):
#   platform/  nothing of the program: no models/, services/, pages/, app/ or sample-site/
#   models/    only models/ and the one reach across to services/Config.h (the picture addresses)
#   services/  models/ and platform/async, http, uri; no user interface (pages/, app/, platform/xaml,
#              platform/media, platform/widgets, Qt's widget and GUI modules)
#   pages/     anything but app/
# A line that breaks a rule is printed with its file and line, and the check fails.

if(NOT ROOT)
  message(FATAL_ERROR "CheckIncludes: pass -DROOT=<source dir>")
endif()

set(violations "")

function(check_layer layer forbidden_regex)
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    set(number 0)
    file(STRINGS "${ROOT}/${file}" all_lines)
    foreach(line IN LISTS all_lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        set(target "${CMAKE_MATCH_1}")
        if(target MATCHES "${forbidden_regex}")
          list(APPEND violations "${file}:${number}: ${layer}/ may not include ${target}")
        endif()
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

check_layer(platform "^(models|services|pages|app|sample-site)/")
check_layer(models "^(pages/|app/|platform/|Q)")
check_layer(services "^(pages/|app/|platform/(xaml|media|widgets)/|QtWidgets|QtGui|QWidget|QApplication|QGuiApplication)")
check_layer(pages "^app/")

# models/ reaches services/ only for Config.h.
file(GLOB_RECURSE model_files RELATIVE "${ROOT}" "${ROOT}/models/*.h" "${ROOT}/models/*.cpp")
foreach(file IN LISTS model_files)
  file(STRINGS "${ROOT}/${file}" lines REGEX "#[ \t]*include[ \t]*[<\"]services/")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "services/Config\\.h")
      list(APPEND violations "${file}: models/ may reach services/ only for Config.h: ${line}")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes that cross the layers the wrong way:\n${text}")
endif()
message(STATUS "Layering holds")
