# What a Linux install holds, and the Debian package of it (cpack -G DEB). The Windows zip
# and MSI are made by scripts/package from the cross build.
include(GNUInstallDirs)

set(m2v_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/mirta2vesk)
set(m2v_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(m2v_generated ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS mirta2vesk-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET mirta2vesk-paint)
  # A folder of its own below the package's: no library of the system, no ldconfig.
  install(TARGETS mirta2vesk-paint LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/mirta2vesk/modules)
endif()
set(m2v_manual_pages mirta2vesk-cli.1)
if(TARGET mirta2vesk)
  install(TARGETS mirta2vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${m2v_packaging}/linux/mirta2vesk.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${m2v_packaging}/mirta2vesk.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  list(APPEND m2v_manual_pages mirta2vesk.1)
endif()

# Debian keeps manual pages and the changelog compressed, without a time stamp in the gzip
# header so that the same sources give the same package. The changelog's date honours
# SOURCE_DATE_EPOCH, read at each configure: the compressed changelog follows the one written
# then, not only its template.
string(TIMESTAMP m2v_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${m2v_packaging}/linux/changelog.in ${m2v_generated}/changelog @ONLY)
set(m2v_compressed ${m2v_generated}/changelog.gz)
add_custom_command(OUTPUT ${m2v_generated}/changelog.gz
                   COMMAND gzip -9nfk changelog
                   DEPENDS ${m2v_generated}/changelog
                   WORKING_DIRECTORY ${m2v_generated} VERBATIM)
foreach(page ${m2v_manual_pages})
  add_custom_command(OUTPUT ${m2v_generated}/${page}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${m2v_packaging}/linux/${page} ${page}
                     COMMAND gzip -9nf ${page}
                     DEPENDS ${m2v_packaging}/linux/${page}
                     WORKING_DIRECTORY ${m2v_generated} VERBATIM)
  install(FILES ${m2v_generated}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND m2v_compressed ${m2v_generated}/${page}.gz)
endforeach()
add_custom_target(m2v_packaging_files ALL DEPENDS ${m2v_compressed})

install(FILES ${m2v_generated}/changelog.gz ${m2v_packaging}/linux/copyright
              ${PROJECT_SOURCE_DIR}/docs/guide-ja.md
        DESTINATION ${m2v_doc_dir})

# The guide rendered for a browser, as the Windows packages carry it. Off by default: it needs
# cmark-gfm, which only scripts/package installs.
option(M2V_GUIDE_HTML "Install the guide rendered to HTML (needs cmark-gfm)" OFF)
if(M2V_GUIDE_HTML)
  find_program(M2V_CMARK_GFM cmark-gfm REQUIRED)
  add_custom_command(OUTPUT ${m2v_generated}/guide-ja.html
                     COMMAND ${m2v_packaging}/render-guide ${PROJECT_SOURCE_DIR}/docs/guide-ja.md
                             ${m2v_generated}/guide-ja.html
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/guide-ja.md ${m2v_packaging}/render-guide
                     VERBATIM)
  add_custom_target(m2v_guide_html ALL DEPENDS ${m2v_generated}/guide-ja.html)
  install(FILES ${m2v_generated}/guide-ja.html DESTINATION ${m2v_doc_dir})
endif()

# A sample survey and pattern folder to start from. Installed read-only under /usr: the window
# offers to copy the pattern folder, the tables are never learned into where they lie.
install(FILES ${PROJECT_SOURCE_DIR}/samples/HOLE1.ddf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mirta2vesk/samples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/PATDAT
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mirta2vesk/samples)
install(FILES ${m2v_packaging}/linux/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME mirta2vesk)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirta2vesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "mirta2vesk developers <mirta2vesk@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of borehole survey files for borehole logs")
set(CPACK_PACKAGE_DESCRIPTION
    "Converts the survey of one borehole, kept in a .ddf file (Shift-JIS text in
sections), into the plain text files that another edition of a borehole-log
package reads, and codes every soil name through the soil tables of a pattern
folder, which learn the names they did not know.
.
The package holds the window (mirta2vesk), the command line (mirta2vesk-cli)
with its check and batch commands, a guide for users in Japanese (HTML and
Markdown), and a sample survey with a sample pattern folder to copy.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Japanese text renders as boxes without a Japanese font, and Qt's own dialogs
# speak Japanese only with its translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
