# The macOS bundle: a sandboxed app for macOS 10.15 and later on x86-64, with its icon, its own
# library in Contents/Frameworks, Qt deployed into it when installed, signed with the hardened
# runtime over everything inside, and packed into a .dmg by CPack.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The icon, made from the same picture as the Linux icons (Pillow writes .icns).
set(icns ${CMAKE_CURRENT_BINARY_DIR}/Mensurio.icns)
add_custom_command(OUTPUT ${icns}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/make_icns.py
            ${CMAKE_CURRENT_SOURCE_DIR}/icons/mensurio-1024.png ${icns}
    DEPENDS make_icns.py icons/mensurio-1024.png
    COMMENT "Making the app's .icns")
target_sources(Mensurio PRIVATE ${icns})
set_source_files_properties(${icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)

set_target_properties(Mensurio PROPERTIES
    MACOSX_BUNDLE_INFO_PLIST ${CMAKE_CURRENT_SOURCE_DIR}/Info.plist.in
    MACOSX_BUNDLE_GUI_IDENTIFIER org.mensurio.Mensurio
    MACOSX_BUNDLE_ICON_FILE Mensurio.icns
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
    MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
    OSX_ARCHITECTURES x86_64
    BUILD_RPATH "@executable_path/../Frameworks"
    INSTALL_RPATH "@executable_path/../Frameworks")
# The app's library goes inside the bundle, where the program looks for it.
add_custom_command(TARGET Mensurio POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_CONTENT_DIR:Mensurio>/Frameworks
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:App> $<TARGET_BUNDLE_CONTENT_DIR:Mensurio>/Frameworks/
    VERBATIM)

set(MENSURIO_SIGNING_IDENTITY "-" CACHE STRING "codesign identity (- signs ad hoc)")
set(entitlements ${CMAKE_CURRENT_SOURCE_DIR}/Mensurio.entitlements)
# Inside out, as codesign wants it: every library and framework, then the bundle.
set(sign_bundle [=[
    function(sign path)
        execute_process(COMMAND codesign --force --options runtime --timestamp=none
                                ${ARGN} --sign "@MENSURIO_SIGNING_IDENTITY@" "${path}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endfunction()
    set(bundle "@bundle@")
    file(GLOB_RECURSE libraries "${bundle}/Contents/Frameworks/*.dylib" "${bundle}/Contents/PlugIns/*.dylib")
    file(GLOB frameworks LIST_DIRECTORIES true "${bundle}/Contents/Frameworks/*.framework")
    foreach(code IN LISTS libraries frameworks)
        sign("${code}")
    endforeach()
    sign("${bundle}" --entitlements "@entitlements@")
]=])

# The bundle in the build tree, for running it there.
set(bundle $<TARGET_BUNDLE_DIR:Mensurio>)
string(CONFIGURE "${sign_bundle}" sign_build_tree @ONLY)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/sign_build_tree.cmake CONTENT "${sign_build_tree}")
add_custom_command(TARGET Mensurio POST_BUILD
    COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_BINARY_DIR}/sign_build_tree.cmake VERBATIM)

# The installed bundle: Qt's frameworks, plugins and QML modules (and QtKeychain, which the
# app's library links) copied in by Qt's deployment, then signed.
install(TARGETS Mensurio BUNDLE DESTINATION .)
qt_generate_deploy_qml_app_script(TARGET Mensurio OUTPUT_SCRIPT deploy_script
    NO_UNSUPPORTED_PLATFORM_ERROR)
install(SCRIPT ${deploy_script})
set(bundle "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Mensurio.app")
string(CONFIGURE "${sign_bundle}" sign_installed @ONLY)
install(CODE "${sign_installed}")
