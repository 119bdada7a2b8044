# Packages of the installed program: a .deb on Linux (tools/package makes it), a .dmg on macOS.
set(CPACK_PACKAGE_NAME mensurio)
set(CPACK_PACKAGE_VENDOR "The Mensurio developers")
set(CPACK_PACKAGE_CONTACT "The Mensurio developers <developers@mensurio.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop unit converter for mass and length")
set(CPACK_PACKAGE_DESCRIPTION "Mensurio shows one quantity in four units of a category,
mass or length; typing into one row converts into the other three at once, to
the last digit a double can hold. An optional account keeps a profile of the
user.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${MENSURIO_HOMEPAGE})
set(CPACK_STRIP_FILES ON)

if(APPLE)
    set(CPACK_GENERATOR DragNDrop)
    set(CPACK_DMG_VOLUME_NAME Mensurio)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # What the libraries' links do not show: the QML modules, the platform and SQLite plugins,
    # libcurl (OpenSSL's build), which the HTTP client loads at its first request, and the exact
    # Qt Quick it was built with, whose templates' private classes the converter registers.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qml6-module-qtqml, qml6-module-qtquick, \
qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, \
qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qt6-qpa-plugins, libqt6sql6-sqlite, \
libcurl4 (>= ${CURL_VERSION_STRING}), qt6-declarative-abi (= ${Qt6_VERSION})")
    # The keychain's service, and the platform plugin a Wayland session without X11 needs.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, qt6-wayland")
    # Debian's documentation files and the manual pages, compressed as policy says.
    set(doc_dir ${CMAKE_BINARY_DIR}/package-doc)
    file(MAKE_DIRECTORY ${doc_dir})
    configure_file(${PROJECT_SOURCE_DIR}/deploy/debian/changelog.in ${doc_dir}/changelog @ONLY)
    execute_process(COMMAND gzip -9nf ${doc_dir}/changelog)
    install(FILES ${PROJECT_SOURCE_DIR}/deploy/debian/copyright ${doc_dir}/changelog.gz
        DESTINATION share/doc/mensurio)
    install(FILES ${PROJECT_SOURCE_DIR}/deploy/debian/lintian-overrides
        DESTINATION share/lintian/overrides RENAME mensurio)
    foreach(page IN ITEMS mensurio mensurio-convert)
        configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${doc_dir}/${page}.1 @ONLY)
        execute_process(COMMAND gzip -9nf ${doc_dir}/${page}.1)
        install(FILES ${doc_dir}/${page}.1.gz DESTINATION share/man/man1)
    endforeach()
endif()

include(CPack)
