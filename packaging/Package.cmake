# `make deb`: the Debian package `quendal`, made by CPack from the install rules.
include(GNUInstallDirs)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendal)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Torvex")
set(CPACK_PACKAGE_CONTACT "Quendal maintainers <maintainers@users.noreply.c-seed-5a6b8869.example>")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories made for the package get the usual modes whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find GEDCOM files and tell their version, program and charset")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quendal is for genealogists with family-tree files spread over their disks:
exports from several programs, copies sent by relatives, backups of old
research. It searches a folder tree for GEDCOM files and tells, for each one,
whether it starts with a GEDCOM header, which variant and version of the
standard it follows (as stated, and corrected where the header is irregular),
which program wrote it, for which destination, in which character set and
with which byte-order mark.

The results fill a sortable table, from which a file opens in the program the
desktop associates with it or shows as text. A search can be narrowed to
files whose name or content holds a text. When the GEDCOM viewer Torvex is
installed, its log files are searched and dated too.

The package holds the window (quendal) and the command-line program
quendal-scan, which runs the same search for scripts and writes TSV, CSV,
JSON or NUL-separated names.]=])

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.torvex.example/torvex_qnd.php?prog")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What Qt loads at run time, which the shared-library scan cannot see: the platform plugins
# and the platform themes that give the window the desktop's own dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-xdgdesktopportal-platformtheme, qt6-gtk-platformtheme")

# The package's copyright and changelog, where Debian looks for them; installed by `make install`
# too, so the two always carry the same files.
set(QUENDAL_DEBIAN_VERSION "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(QUENDAL_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(changelog "${CMAKE_BINARY_DIR}/doc/changelog.Debian")
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.in" "${changelog}" @ONLY)
add_custom_command(OUTPUT "${changelog}.gz"
    COMMAND gzip -9nkf "${changelog}"
    DEPENDS "${changelog}" "${CMAKE_CURRENT_LIST_DIR}/changelog.in"
    VERBATIM)
add_custom_target(quendal_changelog ALL DEPENDS "${changelog}.gz")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/copyright" "${changelog}.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quendal")

include(CPack)
