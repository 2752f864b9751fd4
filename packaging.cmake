# The portable folder: `cmake --install build --prefix <folder>` (or `cpack` in build/ for an archive)
# gives a folder that runs from wherever it is unpacked, since the program keeps its data next to it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS rivalscope RUNTIME DESTINATION .)
install(FILES resources/org.example.rivalscope.Rivalscope.desktop DESTINATION .)
install(PROGRAMS scripts/register-desktop-entry DESTINATION .)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/ DESTINATION icons)

# Qt's own Czech texts for the standard buttons (Ano, Zrušit) of the message boxes and dialogs.
set(qt_translations ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS})
install(FILES ${qt_translations}/qtbase_cs.qm DESTINATION translations OPTIONAL)

# A fresh demo database, made at install time; a folder that already holds data keeps it.
install(CODE "execute_process(COMMAND \"$<TARGET_FILE:makedemo>\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\"
                              COMMAND_ERROR_IS_FATAL ANY)")

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME rivalscope)
set(CPACK_PACKAGE_FILE_NAME rivalscope-${PROJECT_VERSION}-linux)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
