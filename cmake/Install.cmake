# What `cmake --install` puts where, with the GNU install directories, and the
# Debian package CPack makes of the same tree. Hosts look for plug-ins in
# lib/lv2 and lib/vst3 under /usr and /usr/local (not in the multi-arch library
# folder), and in ~/.lv2 and ~/.vst3 for a per-user install.

set(CMAKE_INSTALL_DOCDIR "share/doc/r46-tarnwell" CACHE PATH "Documentation (README, licence texts)")
include(GNUInstallDirs)

set(TARNWELL_INSTALL_LV2DIR "lib/lv2" CACHE PATH "Where the LV2 bundle is installed (relative to the prefix, or absolute)")
set(TARNWELL_INSTALL_VST3DIR "lib/vst3" CACHE PATH "Where the VST3 bundle is installed (relative to the prefix, or absolute)")

set(TARNWELL_ARTEFACTS "$<TARGET_FILE_DIR:R46Tarnwell>")

install(DIRECTORY "${TARNWELL_ARTEFACTS}/LV2/R46 Tarnwell.lv2"
        DESTINATION "${TARNWELL_INSTALL_LV2DIR}" USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${TARNWELL_ARTEFACTS}/VST3/R46 Tarnwell.vst3"
        DESTINATION "${TARNWELL_INSTALL_VST3DIR}" USE_SOURCE_PERMISSIONS)

# A command name without a space, as the desktop entry and a terminal call it.
install(PROGRAMS "$<TARGET_FILE:R46Tarnwell_Standalone>"
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME r46-tarnwell)

install(FILES packaging/r46-tarnwell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon, drawn by the artwork generator at each size the icon theme holds.
set(TARNWELL_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(TARNWELL_ICON_SIZES 16 24 32 48 64 128 256 512)
set(TARNWELL_ICONS "")
foreach(size IN LISTS TARNWELL_ICON_SIZES)
    list(APPEND TARNWELL_ICONS ${TARNWELL_ICON_DIR}/${size}.png)
endforeach()
add_custom_command(
    OUTPUT ${TARNWELL_ICONS}
    COMMAND $<TARGET_FILE:TarnwellArtworkGenerator> --icons ${TARNWELL_ICON_DIR}
    DEPENDS TarnwellArtworkGenerator
    COMMENT "Drawing the desktop icon"
    VERBATIM)
add_custom_target(tarnwell_icons ALL DEPENDS ${TARNWELL_ICONS})
foreach(size IN LISTS TARNWELL_ICON_SIZES)
    install(FILES ${TARNWELL_ICON_DIR}/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME r46-tarnwell.png)
endforeach()

install(FILES ${TARNWELL_USER_GUIDES}
        DESTINATION "${CMAKE_INSTALL_DATADIR}/Brindlewick/R46 Tarnwell/User Guides")

# The README and the licence texts: ours, and those of what is built into the
# binaries or embedded in the guides, as their Debian packages give them.
install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(package IN ITEMS juce-modules-source libxsimd-dev fonts-dejavu-core fonts-ipaexfont-gothic)
    install(FILES /usr/share/doc/${package}/copyright
            DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright.${package})
endforeach()

# The Debian package. dpkg-shlibdeps finds the libraries the binaries link;
# the framework opens the X libraries itself at run time, so those are listed
# here (the package test checks both against the binaries).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME r46-tarnwell)
set(CPACK_PACKAGE_VENDOR "Brindlewick")
set(CPACK_PACKAGE_CONTACT "Brindlewick <https://brindlewick.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Double-precision dynamics processor (LV2, VST3, Standalone)")
set(CPACK_PACKAGE_DESCRIPTION "R46 Tarnwell is a dynamics processor: input trim, two dynamic
equalisers, two compressor sections with limiter and saturation, Bias
saturation, an output limiter or clipper, oversampling, look-ahead, a hiss
layer and a latency-aligned dry/wet mix, with a preset browser. LV2 and VST3
plug-ins, a Standalone application and the user guides in English, German
and Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brindlewick.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxss1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
