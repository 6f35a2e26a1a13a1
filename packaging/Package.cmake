# The Debian package: the program and its pages under /opt/weighstation, the service unit, and
# the scripts that make the station's user and data directory (/var/lib/weighstation).
# Build it with scripts/build-package.sh, which adds the libraries the program links to the
# dependencies (asking dpkg-shlibdeps about the program alone: CPack's own scan reads every one
# of the thousands of page files and takes minutes).
# Packing builds only what it installs (the script builds the station first), not every test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS weighstation RUNTIME DESTINATION opt/weighstation)
install(DIRECTORY ${CMAKE_BINARY_DIR}/html/ DESTINATION opt/weighstation/html)
# The station looks for division flags here; the package's folder is not the station's to write.
install(DIRECTORY DESTINATION opt/weighstation/html/flags)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/weighstation.packaged
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION opt/weighstation)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/weighstation.service
        DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME weighstation)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Weigh station maintainers <maintainers@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Weigh station for angling competitions")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "passwd, init-system-helpers")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/postinst ${CMAKE_SOURCE_DIR}/packaging/prerm
    ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
