# Run after the framework has written the LV2 plug-in's bundle description
# (BUNDLE: the bundle's folder). Files the plug-in as a compressor, drops the
# e-mail link that has no address behind it, and mends what the framework
# writes against the LV2 vocabularies, so that a validator of the description
# against the LV2 standard's own files finds nothing:
# - the plug-in is a doap:Project, the subject its maintainer and release need;
# - port properties are for ports: a parameter keeps its range and scale points;
# - the UI lists ui:noUserResize as a feature only and opts:interface as
#   extension data only;
# - the state property the preset uses is declared, with a label and range.
# Everything else stays as written.
foreach(name dsp.ttl ui.ttl manifest.ttl)
    if(NOT EXISTS "${BUNDLE}/${name}")
        message(FATAL_ERROR "No LV2 description at ${BUNDLE}/${name}")
    endif()
endforeach()

file(READ "${BUNDLE}/dsp.ttl" description)
string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n" description "${description}")
string(REGEX REPLACE "\t\tfoaf:mbox <[^>\n]*> ;\n" "" description "${description}")
# A parameter's properties sit one tab in; a port's, inside its port, two.
string(REGEX REPLACE "\n\tlv2:portProperty [^\n]*;\n" "\n" description "${description}")

if(NOT description MATCHES "lv2:CompressorPlugin , doap:Project" OR description MATCHES "\n\tlv2:portProperty")
    message(FATAL_ERROR "The LV2 description no longer has the form this step expects: ${BUNDLE}/dsp.ttl")
endif()

file(WRITE "${BUNDLE}/dsp.ttl" "${description}")

file(READ "${BUNDLE}/ui.ttl" ui)
# The framework's helper opens the editor to ask whether the user may resize
# it only where it finds a screen; without one it writes ui:noUserResize. The
# bundle is the same wherever it is built: the form written without a screen,
# which the hosts were checked with.
string(REPLACE "\t\tui:resize ,\n\t\topts:interface ,\n\t\topts:options ;" "\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;" ui "${ui}")
string(REPLACE "\t\tui:noUserResize ,\n\t\tui:resize ;" "\t\tui:resize ;" ui "${ui}")
string(REPLACE "\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;" "\t\tui:noUserResize ,\n\t\topts:options ;" ui "${ui}")

if(ui MATCHES "noUserResize ,\n\t\tui:resize" OR ui MATCHES "opts:interface ,\n\t\topts:options")
    message(FATAL_ERROR "The LV2 UI description no longer has the form this step expects: ${BUNDLE}/ui.ttl")
endif()

file(WRITE "${BUNDLE}/ui.ttl" "${ui}")

file(READ "${BUNDLE}/manifest.ttl" manifest)

if(NOT manifest MATCHES "<([^>\n]*):Program>")
    message(FATAL_ERROR "The LV2 manifest no longer has the form this step expects: ${BUNDLE}/manifest.ttl")
endif()

set(program "${CMAKE_MATCH_1}:Program")

if(NOT manifest MATCHES "rdfs:label \"Program\"")
    string(APPEND manifest "\n<${program}>\n"
        "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
        "\trdfs:label \"Program\" ;\n"
        "\trdfs:range xsd:int .\n")
endif()

file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
