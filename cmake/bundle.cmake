# `cmake --install build --prefix DIR` lays out DIR/Tolvane.app with what a
# stock desktop lacks: the libraries in Contents/Frameworks, Qt's plugins in
# Contents/PlugIns, every ELF file finding them through a relative RUNPATH.
set(TOLVANE_BUNDLE Tolvane.app/Contents)

# The base set: the libraries that must be the running desktop's own, so the
# bundle takes them from the system and carries every other one. glibc and
# its loader, the C++ runtime (the build's GCC 12 one: GLIBCXX_3.4.30 and
# older), the GL dispatch libraries and the GPU driver's (they belong to the
# X server, compositor and driver), the X11 and xcb core protocol libraries,
# the Wayland client library, fontconfig with freetype, D-Bus, udev and zlib.
# X and xcb extensions, libxkbcommon, the Wayland cursor and EGL shims and
# the rest are carried. Matched against the library's file name; the README
# names the Debian packages of this set, and scripts/stock-test.sh runs the
# bundle on systems holding those packages only.
set(TOLVANE_BASE_LIBRARIES
    "^ld-linux"
    "^lib(c|m|dl|rt|pthread|resolv|util|anl|mvec)\\.so"
    "^libstdc\\+\\+\\.so" "^libgcc_s\\.so"
    "^lib(GL|EGL|GLX|GLdispatch|OpenGL|GLESv2)\\.so" "^libdrm\\.so" "^libgbm\\.so"
    "^libX11(-xcb)?\\.so" "^libX(au|dmcp)\\.so" "^libxcb\\.so"
    "^libwayland-client\\.so"
    "^libfontconfig\\.so" "^libfreetype\\.so" "^libdbus-1\\.so" "^libudev\\.so" "^libz\\.so"
    CACHE INTERNAL "")

find_program(TOLVANE_PATCHELF patchelf)
# Linked with the bundle's RUNPATH already: CMake would otherwise pad the build
# tree's empty RUNPATH with colons, which the loader reads as the current folder.
set_target_properties(Tolvane PROPERTIES INSTALL_RPATH "$ORIGIN/../Frameworks" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS Tolvane RUNTIME DESTINATION ${TOLVANE_BUNDLE}/MacOS)
# libarchive and what it brings, loaded for an update or a report only.
set_target_properties(tolvane_archive PROPERTIES INSTALL_RPATH "$ORIGIN/../Frameworks" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS tolvane_archive LIBRARY DESTINATION ${TOLVANE_BUNDLE}/MacOS)
# The PDF layer, loaded on the first PDF (native/loader/pdf_loader.h).
set_target_properties(tolvane_pdf PROPERTIES INSTALL_RPATH "$ORIGIN/../Frameworks" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS tolvane_pdf LIBRARY DESTINATION ${TOLVANE_BUNDLE}/MacOS)
# Beside the program and beside the web engine's helper process (both one
# folder below Contents): each finds the bundle's plugins and resources
# through it, never the system's.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bundle/qt.conf DESTINATION ${TOLVANE_BUNDLE}/MacOS)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tolvane.svg ${PROJECT_SOURCE_DIR}/packaging/tolvane.desktop
              ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${TOLVANE_BUNDLE}/Resources)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/udev/60-tolvane-usb-printers.rules
              ${PROJECT_SOURCE_DIR}/packaging/udev/README.md
        DESTINATION ${TOLVANE_BUNDLE}/Resources/udev)

set(plugin_dirs "")
if(TARGET tolvane_window)
    set_target_properties(tolvane_window PROPERTIES INSTALL_RPATH "$ORIGIN/../Frameworks" BUILD_WITH_INSTALL_RPATH ON)
    install(TARGETS tolvane_window LIBRARY DESTINATION ${TOLVANE_BUNDLE}/MacOS)
    # The window's plugins: the platforms it starts on, the GL glue of xcb and
    # Wayland, Wayland's desktop shell and window frames, image formats, input
    # methods, and the portal theme (file dialogs of the desktop). The GTK
    # theme stays out: it would bring a GTK that must be the desktop's own.
    find_package(Qt6 REQUIRED COMPONENTS Core)
    set(qt_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
    set(dest ${TOLVANE_BUNDLE}/PlugIns)
    install(DIRECTORY ${qt_plugins}/platforms DESTINATION ${dest}
            FILES_MATCHING PATTERN "libqxcb.so" PATTERN "libqwayland-*.so" PATTERN "libqoffscreen.so")
    foreach(dir xcbglintegrations imageformats platforminputcontexts
                wayland-decoration-client wayland-graphics-integration-client)
        if(EXISTS ${qt_plugins}/${dir})
            install(DIRECTORY ${qt_plugins}/${dir} DESTINATION ${dest})
        endif()
    endforeach()
    if(EXISTS ${qt_plugins}/wayland-shell-integration)
        install(DIRECTORY ${qt_plugins}/wayland-shell-integration DESTINATION ${dest}
                FILES_MATCHING PATTERN "libxdg-shell.so" PATTERN "libwl-shell-plugin.so")
    endif()
    # Qt WebEngine, when the window is built with it: the web module beside the
    # window module, the engine's helper process, its resources and locales,
    # where qt.conf sends Qt to look for them.
    if(TARGET tolvane_web)
        set_target_properties(tolvane_web PROPERTIES INSTALL_RPATH "$ORIGIN/../Frameworks" BUILD_WITH_INSTALL_RPATH ON)
        install(TARGETS tolvane_web LIBRARY DESTINATION ${TOLVANE_BUNDLE}/MacOS)
        install(PROGRAMS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}/QtWebEngineProcess
                DESTINATION ${TOLVANE_BUNDLE}/Helpers)
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/bundle/qt.conf DESTINATION ${TOLVANE_BUNDLE}/Helpers)
        install(DIRECTORY ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_DATA}/resources DESTINATION ${TOLVANE_BUNDLE}/Resources/qt)
        install(DIRECTORY ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtwebengine_locales
                DESTINATION ${TOLVANE_BUNDLE}/Resources/qt/translations)
    endif()
    # Qt's own texts in Russian (package qt6-translations-l10n).
    set(qt_translations ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS})
    if(EXISTS ${qt_translations}/qtbase_ru.qm)
        install(FILES ${qt_translations}/qtbase_ru.qm DESTINATION ${TOLVANE_BUNDLE}/Resources/qt/translations)
    else()
        message(WARNING "No ${qt_translations}/qtbase_ru.qm: the bundle's Qt dialogs stay English")
    endif()
    if("Qt6::WebEngineWidgets" IN_LIST window_libs AND EXISTS ${qt_translations}/qtwebengine_ru.qm)
        install(FILES ${qt_translations}/qtwebengine_ru.qm DESTINATION ${TOLVANE_BUNDLE}/Resources/qt/translations)
    endif()
    if(EXISTS ${qt_plugins}/platformthemes)
        install(DIRECTORY ${qt_plugins}/platformthemes DESTINATION ${dest}
                FILES_MATCHING PATTERN "libqxdgdesktopportal.so")
    endif()
endif()

# A cross build's libraries come from its arm64 root (cmake/aarch64-linux-gnu.cmake).
set(bundle_library_dirs "")
if(TOLVANE_SYSROOT)
    set(bundle_library_dirs ${TOLVANE_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}
                            ${TOLVANE_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
install(CODE "set(TOLVANE_BASE_LIBRARIES [==[${TOLVANE_BASE_LIBRARIES}]==])
set(TOLVANE_PATCHELF [==[${TOLVANE_PATCHELF}]==])
set(TOLVANE_LIBRARY_DIRS [==[${bundle_library_dirs}]==])")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/bundle_frameworks.cmake)

# The release made from this build tree, checked file by file and run in a
# sandbox without the build's packages.
add_custom_target(release_archive
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/release.sh --build ${CMAKE_BINARY_DIR} --key "${TOLVANE_RELEASE_KEY}"
            --apt-key "${TOLVANE_APT_KEY}"
    USES_TERMINAL VERBATIM)
add_dependencies(release_archive Tolvane tolvane_archive tolvane_pdf make-release)
if(TARGET tolvane_window)
    add_dependencies(release_archive tolvane_window)
endif()
if(TARGET tolvane_web)
    add_dependencies(release_archive tolvane_web)
endif()
set(TOLVANE_RELEASE_KEY "" CACHE FILEPATH "The release signing key (update.key) of the release target")
add_test(NAME bundle COMMAND bash ${PROJECT_SOURCE_DIR}/tests/bundle/bundle_test.sh ${CMAKE_BINARY_DIR}
                             ${TOLVANE_TEST_KEY_DIR}/update.key)
set_tests_properties(bundle PROPERTIES TIMEOUT 600 LABELS slow RESOURCE_LOCK release_tests
                                       ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=")

# The release on Debian 12 and 13 root file systems that hold only the
# README's base packages (made once and cached outside the build).
add_test(NAME stock COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/stock-test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(stock PROPERTIES LABELS slow TIMEOUT 1500 SKIP_RETURN_CODE 77 RESOURCE_LOCK release_tests
                                      ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=")
