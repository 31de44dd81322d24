# SPDX-License-Identifier: MIT
# What a Windows program file carries besides its code.
#
# The program's icon as a Windows .ico, drawn from ui/resources/pelka_book.svg
# when the build is configured: the program files carry it (Explorer, the
# Start menu, the task bar) and the window draws it, since the Windows build of
# Qt has no SVG support. Sets PELKA_WINDOWS_ICON.
find_program(PELKA_RSVG_CONVERT rsvg-convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(PELKA_ICOTOOL icotool REQUIRED NO_CMAKE_FIND_ROOT_PATH)

set(svg ${PROJECT_SOURCE_DIR}/ui/resources/pelka_book.svg)
set(icon_dir ${PROJECT_BINARY_DIR}/windows_icon)
set(PELKA_WINDOWS_ICON ${icon_dir}/pelka_book.ico)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${svg})

if(NOT EXISTS ${PELKA_WINDOWS_ICON} OR ${svg} IS_NEWER_THAN ${PELKA_WINDOWS_ICON})
  file(MAKE_DIRECTORY ${icon_dir})
  set(small_pngs)
  foreach(size 16 20 24 32 40 48 64)
    execute_process(COMMAND ${PELKA_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon_dir}/${size}.png ${svg}
                    COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND small_pngs ${icon_dir}/${size}.png)
  endforeach()
  execute_process(COMMAND ${PELKA_RSVG_CONVERT} -w 256 -h 256 -o ${icon_dir}/256.png ${svg}
                  COMMAND_ERROR_IS_FATAL ANY)
  # The large picture stays PNG inside the .ico, as Windows expects of it.
  execute_process(COMMAND ${PELKA_ICOTOOL} -c -o ${PELKA_WINDOWS_ICON} ${small_pngs} --raw=${icon_dir}/256.png
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

# Gives `target` the icon and version information, described as `description`.
function(pelka_windows_resources target description)
  set(PELKA_PROGRAM ${target})
  set(PELKA_FILE_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pelka_book.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${PELKA_WINDOWS_ICON};${PROJECT_SOURCE_DIR}/packaging/windows/pelka_book.manifest")
  target_sources(${target} PRIVATE ${rc})
endfunction()
