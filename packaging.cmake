# The portable folder: `cmake --install build --prefix <folder>` (or `cpack` in build/ for an archive)
# gives a folder that runs from wherever it is unpacked, since the program keeps its data next to it.
# It carries every library the program loads beyond glibc, so it runs where Qt is not installed.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(RIVALSCOPE_ID org.example.rivalscope.Rivalscope)

# lib/ and plugins/ are made anew on every install, so an update leaves no stale library behind.
install(CODE "file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib\"
                                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/plugins\")")

# The bundled libraries are found next to the program. DT_RPATH rather than DT_RUNPATH: it also
# applies to the libraries' own dependencies and to the plugins Qt opens.
set_target_properties(rivalscope PROPERTIES INSTALL_RPATH "\$ORIGIN/lib")
target_link_options(rivalscope PRIVATE -Wl,--disable-new-dtags)
install(TARGETS rivalscope RUNTIME DESTINATION .)
install(FILES resources/${RIVALSCOPE_ID}.desktop resources/${RIVALSCOPE_ID}.metainfo.xml resources/qt.conf
        DESTINATION .)
install(FILES docs/screenshot.png DESTINATION .)
install(PROGRAMS scripts/register-desktop-entry DESTINATION .)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/ DESTINATION icons)

# Qt's own Czech texts for the standard buttons (Ano, Zrušit) of the message boxes and dialogs.
set(qt_translations ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS})
install(FILES ${qt_translations}/qtbase_cs.qm DESTINATION translations)

# The Qt plugins the program uses: the X11 window system (and Wayland where Qt's Wayland plugin is
# installed), SVG for the icons, JPEG and SVG pictures, GIF (and WebP and TIFF where Qt's plugins for
# them are installed) for the screenshots a player brings in, and the input methods for typing Czech
# names.
set(qt_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
set(bundled_plugins
  platforms/libqxcb.so
  iconengines/libqsvgicon.so
  imageformats/libqsvg.so
  imageformats/libqjpeg.so
  imageformats/libqgif.so
  platforminputcontexts/libcomposeplatforminputcontextplugin.so
  platforminputcontexts/libibusplatforminputcontextplugin.so)
if(EXISTS ${qt_plugins}/platforms/libqwayland-generic.so)
  list(APPEND bundled_plugins
    platforms/libqwayland-generic.so
    wayland-shell-integration/libxdg-shell.so
    wayland-decoration-client/libbradient.so)
endif()
foreach(optional imageformats/libqwebp.so imageformats/libqtiff.so)
  if(EXISTS ${qt_plugins}/${optional})
    list(APPEND bundled_plugins ${optional})
  endif()
endforeach()
set(bundled_plugin_files)
foreach(plugin ${bundled_plugins})
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${qt_plugins}/${plugin} DESTINATION plugins/${folder})
  list(APPEND bundled_plugin_files ${qt_plugins}/${plugin})
endforeach()

# The font the windows ask for, for machines that have no fonts at all, with its licence.
set(liberation /usr/share/fonts/truetype/liberation2)
install(FILES ${liberation}/LiberationSans-Regular.ttf ${liberation}/LiberationSans-Bold.ttf
        DESTINATION fonts)
install(FILES /usr/share/doc/fonts-liberation2/copyright DESTINATION fonts RENAME LICENSE)

# Every shared library the program and those plugins load, found from their real dependencies, and
# the X cursor library that the X11 plugin opens by name for the desktop's cursor theme (it does
# without where that is not installed).
find_library(XCURSOR_LIBRARY NAMES libXcursor.so.1)
set(opened_libraries)
if(XCURSOR_LIBRARY)
  set(opened_libraries ${XCURSOR_LIBRARY})
endif()
install(CODE "set(program \"$<TARGET_FILE:rivalscope>\")
              set(plugins \"${bundled_plugin_files}\")
              set(opened \"${opened_libraries}\")
              include(\"${PROJECT_SOURCE_DIR}/cmake/bundle-libraries.cmake\")")

# A fresh demo database, made at install time; a folder that already holds data keeps it.
install(CODE "execute_process(COMMAND \"$<TARGET_FILE:makedemo>\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\"
                              COMMAND_ERROR_IS_FATAL ANY)")

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME rivalscope)
set(CPACK_PACKAGE_FILE_NAME rivalscope-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
