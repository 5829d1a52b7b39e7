# Installing fringe like any other program, and its Debian package:
#   bin/fringe                          the program
#   lib/<multiarch>/fringe/Fringe.9zf   the module it loads (found relative to the program)
#   share/man/man1/fringe.1             the manual, made from the program's own help
#   share/bash-completion/completions/fringe, share/zsh/vendor-completions/_fringe
#   share/doc/fringe/                   the JSON reference and the sample scan
if(NOT TARGET fringe OR NOT TARGET module_file OR CMAKE_CROSSCOMPILING)
  return()
endif()
include(GNUInstallDirs)

set(FRINGE_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/fringe)
file(RELATIVE_PATH fringe_module_reldir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${FRINGE_MODULE_INSTALL_DIR})
if(TARGET app_fringe)
  target_compile_definitions(app_fringe PRIVATE FRINGE_MODULE_RELDIR="${fringe_module_reldir}")
endif()

install(TARGETS fringe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS module_file LIBRARY DESTINATION ${FRINGE_MODULE_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/completions/fringe.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME fringe)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_fringe
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${PROJECT_SOURCE_DIR}/docs/json.md ${PROJECT_SOURCE_DIR}/samples/scan.jpg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fringe)

# The manual page is made from fringe --help-all by help2man, with the
# reference sections from docs/fringe.h2m.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(fringe_manual ${CMAKE_BINARY_DIR}/man/fringe.1.gz)
  add_custom_command(
    OUTPUT ${fringe_manual}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND
      ${HELP2MAN} --no-info --section 1 --help-option=--help-all --name
      "find the photograph on flatbed scans" --include ${PROJECT_SOURCE_DIR}/docs/fringe.h2m
      --output ${CMAKE_BINARY_DIR}/man/fringe.1 $<TARGET_FILE:fringe>
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/fringe.1
    DEPENDS fringe ${PROJECT_SOURCE_DIR}/docs/fringe.h2m
    COMMENT "Writing the manual page fringe.1")
  add_custom_target(fringe_manual ALL DEPENDS ${fringe_manual})
  install(FILES ${fringe_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "fringe: no manual page, help2man is missing")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fringe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Fringe developers <fringe@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the photograph on flatbed scans")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
