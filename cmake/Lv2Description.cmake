# Run after the framework has written the LV2 plug-in's description (TTL): files
# the plug-in as a compressor, drops the e-mail link that has no address behind
# it, and leaves everything else as written.
if(NOT EXISTS "${TTL}")
    message(FATAL_ERROR "No LV2 description at ${TTL}")
endif()

file(READ "${TTL}" description)

string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , lv2:CompressorPlugin ;\n" description "${description}")
string(REGEX REPLACE "\t\tfoaf:mbox <[^>\n]*> ;\n" "" description "${description}")

if(NOT description MATCHES "lv2:CompressorPlugin")
    message(FATAL_ERROR "The LV2 description no longer has the form this step expects: ${TTL}")
endif()

file(WRITE "${TTL}" "${description}")
