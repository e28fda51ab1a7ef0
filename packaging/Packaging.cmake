# What makes Ravelin a desktop program: manual pages and shell completion made from the help
# tables, the icon in its sizes, the splash picture, the user guide, the install rules and the
# Debian package (CPack). Everything the program reads is also put beside the executables, so
# that the build tree runs as it is.

set(RAVELIN_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(RAVELIN_GUIDE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/doc/guide)
set(RAVELIN_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(RAVELIN_DOC_DIR ${CMAKE_BINARY_DIR}/doc)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(CMARK_GFM cmark-gfm REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)

# --- Manual pages and shell completion ---------------------------------------------------------
add_executable(ravelin-docgen src/cli/docgen/main.cpp)
target_link_libraries(ravelin-docgen PRIVATE ravelin_help)
# A build tool, not a program of the installation: kept out of bin/.
set_target_properties(ravelin-docgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(RAVELIN_MAN_PAGES ${RAVELIN_DOC_DIR}/man/ravelin.1 ${RAVELIN_DOC_DIR}/man/ravelin-cli.1)
set(RAVELIN_COMPLETIONS ${RAVELIN_DOC_DIR}/bash-completion/ravelin-cli
    ${RAVELIN_DOC_DIR}/zsh/_ravelin-cli)
add_custom_command(
  OUTPUT ${RAVELIN_MAN_PAGES} ${RAVELIN_COMPLETIONS}
  COMMAND ravelin-docgen ${RAVELIN_DOC_DIR} ${RAVELIN_RELEASE_DATE} ${PROJECT_VERSION}
  DEPENDS ravelin-docgen
  COMMENT "Manual pages and shell completion from the help tables")

# Debian wants manual pages and the changelog compressed, without a time stamp.
set(RAVELIN_GZIPPED "")
foreach(file IN ITEMS ${RAVELIN_MAN_PAGES} ${RAVELIN_PACKAGING_DIR}/changelog)
  get_filename_component(name ${file} NAME)
  set(out ${RAVELIN_DOC_DIR}/gz/${name}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RAVELIN_DOC_DIR}/gz
    COMMAND sh -c "${GZIP_PROGRAM} -9nc '${file}' > '${out}'"
    DEPENDS ${file}
    VERBATIM)
  list(APPEND RAVELIN_GZIPPED ${out})
endforeach()

# --- Icon and splash picture -------------------------------------------------------------------
set(RAVELIN_ICON_SVG ${RAVELIN_PACKAGING_DIR}/icons/${RAVELIN_APP_ID}.svg)
set(RAVELIN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(RAVELIN_ICONS "")
foreach(size IN LISTS RAVELIN_ICON_SIZES)
  set(dir ${RAVELIN_BIN_DIR}/icons/hicolor/${size}x${size}/apps)
  set(png ${dir}/${RAVELIN_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${RAVELIN_ICON_SVG}
    DEPENDS ${RAVELIN_ICON_SVG}
    VERBATIM)
  list(APPEND RAVELIN_ICONS ${png})
endforeach()
set(RAVELIN_SPLASH ${RAVELIN_BIN_DIR}/ravelin-splash.png)
add_custom_command(
  OUTPUT ${RAVELIN_SPLASH}
  COMMAND ${RSVG_CONVERT} --output=${RAVELIN_SPLASH} ${RAVELIN_PACKAGING_DIR}/ravelin-splash.svg
  DEPENDS ${RAVELIN_PACKAGING_DIR}/ravelin-splash.svg
  VERBATIM)

# --- The user guide: Markdown pages made into HTML beside the program ---------------------------
set(RAVELIN_GUIDE_DIR ${RAVELIN_BIN_DIR}/guide)
file(GLOB RAVELIN_GUIDE_PAGES CONFIGURE_DEPENDS ${RAVELIN_GUIDE_SOURCE_DIR}/*.md)
file(GLOB RAVELIN_GUIDE_IMAGES CONFIGURE_DEPENDS ${RAVELIN_GUIDE_SOURCE_DIR}/images/*.png)
set(RAVELIN_GUIDE_FILES "")
foreach(page IN LISTS RAVELIN_GUIDE_PAGES)
  get_filename_component(name ${page} NAME_WE)
  set(out ${RAVELIN_GUIDE_DIR}/${name}.html)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DCMARK=${CMARK_GFM} -DINPUT=${page} -DOUTPUT=${out}
            -DTEMPLATE=${RAVELIN_GUIDE_SOURCE_DIR}/page.html.in
            -DVERSION=${PROJECT_VERSION} -P ${RAVELIN_PACKAGING_DIR}/GuidePage.cmake
    DEPENDS ${page} ${RAVELIN_GUIDE_SOURCE_DIR}/page.html.in
            ${RAVELIN_PACKAGING_DIR}/GuidePage.cmake
    VERBATIM)
  list(APPEND RAVELIN_GUIDE_FILES ${out})
endforeach()
foreach(file IN ITEMS ${RAVELIN_GUIDE_SOURCE_DIR}/contents.txt ${RAVELIN_GUIDE_SOURCE_DIR}/guide.css
        ${RAVELIN_GUIDE_IMAGES})
  file(RELATIVE_PATH rel ${RAVELIN_GUIDE_SOURCE_DIR} ${file})
  set(out ${RAVELIN_GUIDE_DIR}/${rel})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${out}
    DEPENDS ${file}
    VERBATIM)
  list(APPEND RAVELIN_GUIDE_FILES ${out})
endforeach()

# --- Desktop entry and AppStream metadata ------------------------------------------------------
set(RAVELIN_DESKTOP_FILE ${RAVELIN_PACKAGING_DIR}/${RAVELIN_APP_ID}.desktop)
configure_file(${RAVELIN_PACKAGING_DIR}/${RAVELIN_APP_ID}.metainfo.xml.in
               ${RAVELIN_DOC_DIR}/${RAVELIN_APP_ID}.metainfo.xml @ONLY)

add_custom_target(ravelin_data ALL
  DEPENDS ${RAVELIN_GZIPPED} ${RAVELIN_COMPLETIONS} ${RAVELIN_ICONS} ${RAVELIN_SPLASH}
          ${RAVELIN_GUIDE_FILES})

# --- Install rules -------------------------------------------------------------------------------
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(TARGET ravelin)
  install(TARGETS ravelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS ravelin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${RAVELIN_GUIDE_DIR} DESTINATION ${RAVELIN_DATA_INSTALL_DIR})
install(FILES ${RAVELIN_SPLASH} DESTINATION ${RAVELIN_DATA_INSTALL_DIR})
install(FILES ${RAVELIN_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RAVELIN_DOC_DIR}/${RAVELIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RAVELIN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS RAVELIN_ICON_SIZES)
  install(FILES ${RAVELIN_BIN_DIR}/icons/hicolor/${size}x${size}/apps/${RAVELIN_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${RAVELIN_DOC_DIR}/gz/ravelin.1.gz ${RAVELIN_DOC_DIR}/gz/ravelin-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RAVELIN_DOC_DIR}/bash-completion/ravelin-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${RAVELIN_DOC_DIR}/zsh/_ravelin-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${RAVELIN_PACKAGING_DIR}/copyright ${RAVELIN_DOC_DIR}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ravelin)

# --- The Debian package (./package.sh) -----------------------------------------------------------
# CPack's DEB generator packs this very build tree, the one the tests ran on, with no second
# compilation; dpkg-shlibdeps gives the library dependencies.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravelin)
set(CPACK_PACKAGE_VENDOR "The Ravelin developers")
set(CPACK_PACKAGE_CONTACT "The Ravelin developers <developers@ravelin.nz>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "accounts payable for a small business")
# Lines of at most 79 characters: each is shown with a blank in front.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ravelin keeps the accounts payable of a small business in New Zealand,
Australia or the United Kingdom: suppliers, the invoices and credit notes they
send (coded to a chart of accounts, with GST or VAT), the payments made to them
with settlement discounts and credit notes, and at any moment what is owed to
whom and since when.
.
It prints ten reports (aging, unpaid and paid invoices, payments lists and
more) to the screen, the printer, PDF, spreadsheet or CSV files, or by e-mail;
imports suppliers and the chart of accounts from CSV files; and backs
companies up to zip archives. A user guide is included, and ravelin-cli does
the same work from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ravelin.nz/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found by shlibdeps: the report fonts, xdg-open/xdg-email, the icon theme folders.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, xdg-utils, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "printer-driver-cups-pdf")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)

# --- The guide's screenshots (scripts/guide-screenshots.sh; not built by default) ----------------
if(TARGET ravelin_gui)
  add_executable(ravelin-guide-shots EXCLUDE_FROM_ALL ${RAVELIN_GUIDE_SOURCE_DIR}/shots/GuideShots.cpp)
  target_link_libraries(ravelin-guide-shots PRIVATE ravelin_gui Qt6::Test)
  set_target_properties(ravelin-guide-shots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()
