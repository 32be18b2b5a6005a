# The Debian package. In the build folder
#     cpack -G DEB
# makes lanternview_<version>_amd64.deb:
#   /usr/lib/lanternview/lanternview          the program, libs/ beside it
#   /usr/lib/lanternview/libs/<file>          links to /etc/lanternview/<file>
#   /etc/lanternview/                         block list and start page template,
#                                             conffiles: an upgrade keeps edits
#   /usr/bin/lanternview                      link to the program
#   /usr/lib/lanternview/lanternview-open     what the desktop entry starts
#   desktop entry, hicolor icons, AppStream metainfo, manual page, copyright.
#
# The package's files form the install component "Debian", left out of a
# plain `cmake --install`, which keeps the layout of the build folder
# (program and libs/ together under the prefix).
#
# Include after add_subdirectory(src), once the lanternview target exists.

if(NOT TARGET lanternview)
  return()
endif()

set(LV_PACKAGE_MAINTAINER "Lanternview developers <lanternview@example.org>"
  CACHE STRING "Maintainer field of the Debian package: name <address>")
set(LV_PROJECT_URL "https://github.com/lanternview/lanternview"
  CACHE STRING "Home page named in the package and the AppStream metainfo")

set(lv_pkg_src "${PROJECT_SOURCE_DIR}/packaging")
set(lv_pkg "${CMAKE_BINARY_DIR}/packaging")
set(lv_appstream_id "io.github.lanternview.Lanternview")

# Dates honour SOURCE_DATE_EPOCH, so a rebuild of the same sources can give
# the same package.
string(TIMESTAMP LV_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP LV_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(LV_SCREENSHOT_URL "${LV_PROJECT_URL}/raw/main/docs/screenshot.png")
configure_file("${lv_pkg_src}/${lv_appstream_id}.metainfo.xml.in"
  "${lv_pkg}/${lv_appstream_id}.metainfo.xml" @ONLY)
configure_file("${lv_pkg_src}/lanternview.1.in" "${lv_pkg}/lanternview.1" @ONLY)
configure_file("${lv_pkg_src}/changelog.in" "${lv_pkg}/changelog" @ONLY)

# Manual page and changelog are installed compressed; -n keeps the time stamp
# out of the archive.
set(lv_pkg_outputs)
foreach(name lanternview.1 changelog)
  add_custom_command(OUTPUT "${lv_pkg}/${name}.gz"
    COMMAND gzip -9nc "${lv_pkg}/${name}" > "${lv_pkg}/${name}.gz"
    DEPENDS "${lv_pkg}/${name}"
    COMMENT "Compressing ${name}")
  list(APPEND lv_pkg_outputs "${lv_pkg}/${name}.gz")
endforeach()

# PNG icons rendered from the one SVG.
find_program(LV_RSVG_CONVERT rsvg-convert)
set(lv_icon_sizes 48 128)
if(LV_RSVG_CONVERT)
  foreach(size IN LISTS lv_icon_sizes)
    set(png "${lv_pkg}/icons/${size}x${size}/lanternview.png")
    add_custom_command(OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${lv_pkg}/icons/${size}x${size}"
      COMMAND "${LV_RSVG_CONVERT}" -w ${size} -h ${size} -f png
              -o "${png}" "${lv_pkg_src}/lanternview.svg"
      DEPENDS "${lv_pkg_src}/lanternview.svg"
      COMMENT "Rendering the ${size} px icon"
      VERBATIM)
    list(APPEND lv_pkg_outputs "${png}")
  endforeach()
else()
  message(STATUS "rsvg-convert not found (package librsvg2-bin): the package gets the SVG icon only")
endif()
add_custom_target(lv_package_files ALL DEPENDS ${lv_pkg_outputs})

# Links of the installed tree, made here and installed as links.
file(MAKE_DIRECTORY "${lv_pkg}/links/libs")
file(CREATE_LINK "../lib/lanternview/lanternview" "${lv_pkg}/links/lanternview" SYMBOLIC)
file(GLOB lv_config_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/libs/*")
set(lv_links)
set(lv_conffiles "")
foreach(file IN LISTS lv_config_files)
  get_filename_component(name "${file}" NAME)
  file(CREATE_LINK "/etc/lanternview/${name}" "${lv_pkg}/links/libs/${name}" SYMBOLIC)
  list(APPEND lv_links "${lv_pkg}/links/libs/${name}")
  string(APPEND lv_conffiles "/etc/lanternview/${name}\n")
endforeach()
file(WRITE "${lv_pkg}/conffiles" "${lv_conffiles}")

set(component COMPONENT Debian EXCLUDE_FROM_ALL)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS lanternview RUNTIME DESTINATION usr/lib/lanternview ${component})
install(PROGRAMS "${lv_pkg_src}/lanternview-open" DESTINATION usr/lib/lanternview ${component})
install(FILES ${lv_links} DESTINATION usr/lib/lanternview/libs ${component})
install(FILES ${lv_config_files} DESTINATION etc/lanternview ${component})
install(FILES "${lv_pkg}/links/lanternview" DESTINATION usr/bin ${component})
install(FILES "${lv_pkg_src}/lanternview.desktop" DESTINATION usr/share/applications ${component})
install(FILES "${lv_pkg}/${lv_appstream_id}.metainfo.xml" DESTINATION usr/share/metainfo ${component})
install(FILES "${lv_pkg_src}/lanternview.svg"
  DESTINATION usr/share/icons/hicolor/scalable/apps ${component})
if(LV_RSVG_CONVERT)
  foreach(size IN LISTS lv_icon_sizes)
    install(FILES "${lv_pkg}/icons/${size}x${size}/lanternview.png"
      DESTINATION usr/share/icons/hicolor/${size}x${size}/apps ${component})
  endforeach()
endif()
install(FILES "${lv_pkg}/lanternview.1.gz" DESTINATION usr/share/man/man1 ${component})
install(FILES "${lv_pkg_src}/copyright" "${lv_pkg}/changelog.gz"
  DESTINATION usr/share/doc/lanternview ${component})
# The administrator's policy folder, empty, and an example to start from.
install(DIRECTORY DESTINATION etc/lanternview/policies/managed ${component})
install(FILES "${lv_pkg_src}/policy-example.json" DESTINATION usr/share/doc/lanternview/examples ${component})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanternview)
set(CPACK_PACKAGE_VENDOR "The Lanternview developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${LV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser shell for controlled use")
set(CPACK_PACKAGE_DESCRIPTION
"Lanternview shows web pages, local files and local folders in tabs of one
window, with a German user interface. Online access and JavaScript are
switched from the menu, every request a page makes is recorded in a request
log, and a block list refuses listed hosts and their sub-domains before a
single byte reaches the network. The engine is Qt WebEngine.

It exports what is shown as PDF, PNG or HTML and converts a page to PDF from
the command line without a window, with an exit code for every outcome.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Debian;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LV_PROJECT_URL}")
# The libraries come from the binary; the engine's helper process is started
# by path, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
# Qt's dialogs in the program's language; without it they stay English.
# Conversions run on the distribution's maintained headless Chromium when it
# is there, else on Qt WebEngine.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, chromium-headless-shell")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${lv_pkg}/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
