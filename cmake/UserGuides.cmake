# The user guides: one Markdown source per language in docs/guide, turned into
# a print and a dark PDF edition (print.css, and dark.css over it) by WeasyPrint (Debian's weasyprint, run by
# Debian's own Python, which has its modules), with the fonts they use embedded.
# The window menu opens them by these file names.

find_program(TARNWELL_GUIDE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(TARNWELL_GUIDE_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/docs/guide)
set(TARNWELL_GUIDE_DIR "${CMAKE_CURRENT_BINARY_DIR}/User Guides")
set(TARNWELL_GUIDE_TOOL ${CMAKE_CURRENT_SOURCE_DIR}/tools/make-user-guide.py)
set(TARNWELL_USER_GUIDES "")

file(MAKE_DIRECTORY "${TARNWELL_GUIDE_DIR}")

foreach(language IN ITEMS en de ja)
    string(TOUPPER ${language} code)
    foreach(edition IN ITEMS print dark)
        if(edition STREQUAL "dark")
            set(suffix "${code}_D")
        else()
            set(suffix "${code}")
        endif()
        set(guide "${TARNWELL_GUIDE_DIR}/R46 Tarnwell User Guide-${suffix}.pdf")
        add_custom_command(
            OUTPUT "${guide}"
            COMMAND ${TARNWELL_GUIDE_PYTHON} ${TARNWELL_GUIDE_TOOL}
                    --source ${TARNWELL_GUIDE_SOURCE_DIR}/${language}.md
                    --style ${TARNWELL_GUIDE_SOURCE_DIR}/${edition}.css
                    --diagram ${TARNWELL_GUIDE_SOURCE_DIR}/signal-flow.svg
                    --language ${language}
                    --version ${PROJECT_VERSION}
                    --output "${guide}"
            DEPENDS ${TARNWELL_GUIDE_TOOL}
                    ${TARNWELL_GUIDE_SOURCE_DIR}/${language}.md
                    ${TARNWELL_GUIDE_SOURCE_DIR}/print.css
                    ${TARNWELL_GUIDE_SOURCE_DIR}/${edition}.css
                    ${TARNWELL_GUIDE_SOURCE_DIR}/signal-flow.svg
            COMMENT "Writing the user guide ${suffix}"
            VERBATIM)
        list(APPEND TARNWELL_USER_GUIDES "${guide}")
    endforeach()
endforeach()

add_custom_target(tarnwell_user_guides ALL DEPENDS ${TARNWELL_USER_GUIDES})
