# Builds the artwork generator for the host, runs it to draw every embedded
# picture into the build tree, and embeds the pictures' frame packs as the
# TarnwellArtwork library. The whole-strip PNGs it draws too stay in the build
# tree for tests and review pages: the product reads frames only. No generated
# picture is ever committed.

set(TARNWELL_ARTWORK_INVENTORY ${CMAKE_CURRENT_SOURCE_DIR}/resources/ArtworkInventory.cpp)
set(TARNWELL_ARTWORK_LIST ${CMAKE_CURRENT_SOURCE_DIR}/resources/Artwork.list)
set(TARNWELL_ARTWORK_FRAME_PACK
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/FramePack.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/BlockChanges.cpp)
set(TARNWELL_ARTWORK_DIR ${CMAKE_CURRENT_BINARY_DIR}/artwork)
set(TARNWELL_ARTWORK_TABLE_DIR ${CMAKE_CURRENT_BINARY_DIR}/artwork-table)

# resources/Artwork.list is the one list of pictures: the inventory's table is
# made from it here, and the same lines name the pictures to draw and embed
# (those with pixels of their own). A line that is not a whole entry, or a
# number listed twice, stops the build rather than dropping a picture.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARNWELL_ARTWORK_LIST})
file(STRINGS ${TARNWELL_ARTWORK_LIST} tarnwell_artwork_lines)
set(tarnwell_artwork_entry "^ *([0-9]+) +([A-Za-z][A-Za-z0-9]*) +([SDB]) +([0-9]+) +([0-9]+) +([0-9]+) +([0-9]+) *$")
set(TARNWELL_ARTWORK_PNGS "")
set(TARNWELL_ARTWORK_PACKS "")
set(tarnwell_artwork_numbers "")
set(tarnwell_artwork_table "// Made by the build from resources/Artwork.list: edit that file.\n// clang-format off\n")
set(line_number 0)
foreach(line IN LISTS tarnwell_artwork_lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^ *(#.*)?$")
        continue()
    endif()
    if(NOT line MATCHES "${tarnwell_artwork_entry}")
        message(FATAL_ERROR "resources/Artwork.list:${line_number}: not an entry (number picture theme width height frames sameAs): ${line}")
    endif()
    set(number ${CMAKE_MATCH_1})
    if(number IN_LIST tarnwell_artwork_numbers)
        message(FATAL_ERROR "resources/Artwork.list:${line_number}: picture ${number} is listed twice")
    endif()
    list(APPEND tarnwell_artwork_numbers ${number})
    string(APPEND tarnwell_artwork_table
        "{ ${CMAKE_MATCH_1}, P::${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}, ${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}, ${CMAKE_MATCH_7} },\n")
    if(CMAKE_MATCH_7 EQUAL 0)
        math(EXPR number "${number}")
        if(number LESS 10)
            set(number "00${number}")
        elseif(number LESS 100)
            set(number "0${number}")
        endif()
        list(APPEND TARNWELL_ARTWORK_PNGS ${TARNWELL_ARTWORK_DIR}/img${number}.png)
        list(APPEND TARNWELL_ARTWORK_PACKS ${TARNWELL_ARTWORK_DIR}/img${number}.frames)
    endif()
endforeach()
string(APPEND tarnwell_artwork_table "// clang-format on\n")
# Written only when it changed, so that a configure run rebuilds nothing.
file(CONFIGURE OUTPUT ${TARNWELL_ARTWORK_TABLE_DIR}/ArtworkTable.inc CONTENT "${tarnwell_artwork_table}" @ONLY)

file(GLOB TARNWELL_ARTWORK_GENERATOR_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/artwork/*.cpp)

juce_add_console_app(TarnwellArtworkGenerator PRODUCT_NAME "tarnwell-artwork")
target_sources(TarnwellArtworkGenerator PRIVATE
    ${TARNWELL_ARTWORK_GENERATOR_SOURCES}
    ${TARNWELL_ARTWORK_INVENTORY}
    ${TARNWELL_ARTWORK_FRAME_PACK})
target_include_directories(TarnwellArtworkGenerator PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/artwork
    ${TARNWELL_ARTWORK_TABLE_DIR})
# One translation unit for the generator's own sources: each would otherwise
# parse the framework's graphics headers again, which costs more than the code.
set_target_properties(TarnwellArtworkGenerator PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
set_source_files_properties(${TARNWELL_ARTWORK_GENERATOR_SOURCES} ${TARNWELL_ARTWORK_INVENTORY} ${TARNWELL_ARTWORK_FRAME_PACK}
    TARGET_DIRECTORY TarnwellArtworkGenerator
    PROPERTIES UNITY_GROUP tarnwell_artwork_generator)
# The framework compiled once for the product serves the generator too: its
# modules' sources do not depend on the plug-in's description, and a copy of
# their own would be compiled again in every cold build.
target_link_libraries(TarnwellArtworkGenerator PRIVATE tarnwell_juce)

add_custom_command(
    OUTPUT ${TARNWELL_ARTWORK_PNGS} ${TARNWELL_ARTWORK_PACKS}
    COMMAND $<TARGET_FILE:TarnwellArtworkGenerator> ${TARNWELL_ARTWORK_DIR}
    DEPENDS TarnwellArtworkGenerator
    COMMENT "Drawing the embedded artwork"
    VERBATIM)

# The frame packs must exist when CMake runs. Empty stand-ins satisfy it (the
# generator overwrites them before they are read).
file(MAKE_DIRECTORY ${TARNWELL_ARTWORK_DIR})
foreach(drawn IN LISTS TARNWELL_ARTWORK_PNGS TARNWELL_ARTWORK_PACKS)
    if(NOT EXISTS ${drawn})
        file(TOUCH ${drawn})
    endif()
endforeach()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # The assembler embeds the packs as they are, in one quick step; spelled out
    # as C++ numbers they would be 130 MB of source in a hundred compiles. The
    # compiler cache sees the inclusion and always compiles this file again.
    set(TARNWELL_ARTWORK_DATA_DIR ${CMAKE_CURRENT_BINARY_DIR}/artwork-data)
    set(data_source "// Made by the build from resources/Artwork.list: the drawn frame packs.\n")
    string(APPEND data_source "// clang-format off\n#include \"ArtworkData.h\"\n\n#include <cstring>\n\n")
    string(APPEND data_source "asm (\".pushsection .rodata\\n\"\n")
    set(data_table "")
    set(index 0)
    foreach(pack IN LISTS TARNWELL_ARTWORK_PACKS)
        if(pack MATCHES "[\"\\\\]")
            message(FATAL_ERROR "The build folder's path holds a quote or a backslash: ${pack}")
        endif()
        get_filename_component(name ${pack} NAME)
        string(REPLACE "." "_" name ${name})
        string(APPEND data_source
            "     \".balign 16\\ntarnwell_artwork_${index}: .incbin \\\"${pack}\\\"\\ntarnwell_artwork_${index}_end:\\n\"\n")
        string(APPEND data_table
            "extern \"C\" const unsigned char tarnwell_artwork_${index}[], tarnwell_artwork_${index}_end[];\n")
        list(APPEND data_entries "        { \"${name}\", tarnwell_artwork_${index}, tarnwell_artwork_${index}_end },\n")
        math(EXPR index "${index} + 1")
    endforeach()
    string(APPEND data_source "     \".popsection\\n\");\n\n${data_table}\n")
    string(APPEND data_source "namespace ArtworkData\n{\n    namespace\n    {\n        struct Entry\n        {\n")
    string(APPEND data_source "            const char* name;\n            const unsigned char* begin;\n            const unsigned char* end;\n        };\n\n")
    string(APPEND data_source "        const Entry entries[] = {\n")
    foreach(entry IN LISTS data_entries)
        string(APPEND data_source "${entry}")
    endforeach()
    string(APPEND data_source "        };\n    }\n\n")
    string(APPEND data_source "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes)\n    {\n")
    string(APPEND data_source "        for (const auto& entry : entries)\n        {\n")
    string(APPEND data_source "            if (std::strcmp (entry.name, resourceNameUTF8) == 0)\n            {\n")
    string(APPEND data_source "                dataSizeInBytes = (int) (entry.end - entry.begin);\n")
    string(APPEND data_source "                return reinterpret_cast<const char*> (entry.begin);\n            }\n        }\n\n")
    string(APPEND data_source "        dataSizeInBytes = 0;\n        return nullptr;\n    }\n}\n// clang-format on\n")
    file(CONFIGURE OUTPUT ${TARNWELL_ARTWORK_DATA_DIR}/ArtworkData.cpp CONTENT "${data_source}" @ONLY)
    file(CONFIGURE OUTPUT ${TARNWELL_ARTWORK_DATA_DIR}/ArtworkData.h CONTENT
"// Made by the build: the drawn frame packs, by file name with the dot as an underscore.
#pragma once

namespace ArtworkData
{
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
" @ONLY)
    add_library(TarnwellArtwork STATIC ${TARNWELL_ARTWORK_DATA_DIR}/ArtworkData.cpp)
    target_include_directories(TarnwellArtwork PUBLIC ${TARNWELL_ARTWORK_DATA_DIR})
    set_source_files_properties(${TARNWELL_ARTWORK_DATA_DIR}/ArtworkData.cpp PROPERTIES OBJECT_DEPENDS "${TARNWELL_ARTWORK_PACKS}")
else()
    # The framework's binary-data step re-encodes only when its file list
    # changes; the appended dependency makes every newly drawn picture re-encode.
    juce_add_binary_data(TarnwellArtwork
        HEADER_NAME ArtworkData.h
        NAMESPACE ArtworkData
        SOURCES ${TARNWELL_ARTWORK_PACKS})
    add_custom_command(
        OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TarnwellArtwork/JuceLibraryCode/BinaryData1.cpp
        APPEND
        DEPENDS ${TARNWELL_ARTWORK_PACKS})
endif()
set_target_properties(TarnwellArtwork PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Review pages of every picture (strips as grids of sampled frames); not part of
# the product and not built by default: ninja artwork_contact_sheet
add_custom_target(artwork_contact_sheet
    COMMAND $<TARGET_FILE:TarnwellArtworkGenerator> --contact-sheet
            ${TARNWELL_ARTWORK_DIR} ${CMAKE_CURRENT_BINARY_DIR}/artwork-contact-sheet
    DEPENDS ${TARNWELL_ARTWORK_PNGS}
    COMMENT "Rendering the artwork contact sheet"
    VERBATIM)
