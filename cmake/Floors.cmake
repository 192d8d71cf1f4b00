# The product's floors, lowest first, each a static library that links only the
# floors below it, and the framework's modules compiled once beneath them all.
#
# A floor's headers are reachable only through a folder of its own in the build
# tree that holds a link to its source folder and nothing else; a floor sees
# the folders of the floors it links and no other, so an include that runs
# upward does not build.

set(TARNWELL_FLOORS platform resources dsp presets processor look browser editor)
set(TARNWELL_FLOOR_VIEWS ${CMAKE_BINARY_DIR}/floors)

# What every product source and the framework's sources are built with.
add_library(tarnwell_build_flags INTERFACE)
target_compile_definitions(tarnwell_build_flags INTERFACE
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_JACK=1
    JucePlugin_LV2URI="urn:brindlewick:r46tarnwell")
# Deliberate single/double rounding steps in the DSP must be reproduced exactly.
target_compile_options(tarnwell_build_flags INTERFACE -ffp-contract=off -fno-fast-math)
# GCC marks a module holding a unique symbol (a static of a library template)
# as never to be unloaded; a host that unloads the plug-in expects it gone.
target_compile_options(tarnwell_build_flags INTERFACE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
target_link_libraries(tarnwell_build_flags INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# The framework's modules, built with the plug-in's own description (its name,
# codes and formats), as the shared code would build them.
add_library(tarnwell_juce STATIC)
target_link_libraries(tarnwell_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        tarnwell_build_flags)

get_target_property(tarnwell_plugin_definitions R46Tarnwell COMPILE_DEFINITIONS)
set(tarnwell_format_definitions ${tarnwell_plugin_definitions})
list(FILTER tarnwell_format_definitions INCLUDE REGEX "^(JucePlugin_Build_|JUCE_SHARED_CODE)")
list(FILTER tarnwell_plugin_definitions EXCLUDE REGEX "^(JucePlugin_Build_|JUCE_SHARED_CODE)")
target_compile_definitions(tarnwell_juce
    PRIVATE ${tarnwell_format_definitions}
    PUBLIC ${tarnwell_plugin_definitions})

# Users of the library see the modules' headers and settings, not their sources.
target_include_directories(tarnwell_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:tarnwell_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tarnwell_juce INTERFACE
    $<FILTER:$<TARGET_GENEX_EVAL:tarnwell_juce,$<TARGET_PROPERTY:tarnwell_juce,COMPILE_DEFINITIONS>>,EXCLUDE,JucePlugin_Build_|JUCE_SHARED_CODE>)
find_package(ZLIB REQUIRED)
target_link_libraries(tarnwell_juce PUBLIC ZLIB::ZLIB)
# Debian's framework reads pictures with the system's image libraries, which it
# links to its own targets only.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(tarnwell_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

set_target_properties(tarnwell_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# A source that sets one of the framework's options before including it (its
# X declarations, say) needs the framework's headers parsed with that option:
# it takes no precompiled header and shares no batch with other sources.
function(tarnwell_compile_option_setters_alone target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(NOT IS_ABSOLUTE ${source})
            set(source ${folder}/${source})
        endif()
        if(source MATCHES "\\.cpp$")
            file(STRINGS ${source} sets_an_option REGEX "^[ \t]*#[ \t]*define[ \t]+JUCE_")
            if(sets_an_option)
                set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
                    SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()

# tarnwell_add_floor(<folder> <target> <floors it links...>)
function(tarnwell_add_floor folder target)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "(${TARNWELL_FLOOR_SEAM}|${TARNWELL_STANDALONE_ENTRY})$")
    add_library(${target} STATIC ${sources})

    set(view ${TARNWELL_FLOOR_VIEWS}/${folder})
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${view})

    target_link_libraries(${target} PUBLIC tarnwell_juce ${ARGN})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
    tarnwell_compile_option_setters_alone(${target})
endfunction()

# The processor's one call upward, for its editor, and the host's call for the
# processor are defined in this file, compiled into whatever links the editor.
set(TARNWELL_FLOOR_SEAM editor/PluginEntry.cpp)

# The Standalone's own entry point, compiled into the Standalone alone.
set(TARNWELL_STANDALONE_ENTRY editor/StandaloneEntry.cpp)

# The framework's headers are 120 to 240 thousand lines for every source that
# includes them; a library whose sources nearly all use the same large modules
# parses them once into a precompiled header that its sources load. A
# precompiled header is made for one set of compile flags, so a source built
# with flags of its own parses the headers itself. It makes a forgotten
# framework include compile: the sanitizer builds turn it off, and so check
# that each source includes what it uses.
option(TARNWELL_PRECOMPILED_HEADERS "Parse the framework's headers once per library" ON)

# tarnwell_precompile_framework(<target> <framework module headers...>)
# tarnwell_precompile_framework(<target> REUSE_FROM <target built with the same flags>)
function(tarnwell_precompile_framework target)
    if(NOT TARNWELL_PRECOMPILED_HEADERS)
        return()
    endif()
    if(ARGV1 STREQUAL "REUSE_FROM")
        target_precompile_headers(${target} REUSE_FROM ${ARGV2})
    else()
        set(headers ${ARGN})
        list(TRANSFORM headers PREPEND "<")
        list(TRANSFORM headers APPEND ">")
        target_precompile_headers(${target} PRIVATE ${headers})
    endif()
    tarnwell_compile_option_setters_alone(${target})
endfunction()

tarnwell_add_floor(platform  tarnwell_platform)
tarnwell_add_floor(resources tarnwell_resources)
# The inventory's table, made from resources/Artwork.list (cmake/Artwork.cmake).
target_include_directories(tarnwell_resources PRIVATE ${TARNWELL_ARTWORK_TABLE_DIR})
tarnwell_add_floor(dsp       tarnwell_dsp       tarnwell_platform)
tarnwell_add_floor(presets   tarnwell_presets   tarnwell_platform)
tarnwell_add_floor(processor tarnwell_engine    tarnwell_dsp tarnwell_presets tarnwell_platform)
tarnwell_add_floor(look      tarnwell_look      tarnwell_resources tarnwell_platform)
tarnwell_add_floor(browser   tarnwell_browser   tarnwell_look tarnwell_engine tarnwell_presets tarnwell_platform)
tarnwell_add_floor(editor    tarnwell_editor    tarnwell_browser tarnwell_look tarnwell_engine tarnwell_presets tarnwell_platform)
target_sources(tarnwell_editor INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/${TARNWELL_FLOOR_SEAM})

# The floors that draw, list and move files build their sources a few at a
# time in one compiler run, which parses the framework's headers once for the
# batch; batches stay small, so touching one source recompiles only a handful.
# The signal path (dsp/, processor/) is compiled source by source: its speed is
# measured against earlier builds, and what the compiler inlines in a source
# must not depend on which sources share its batch. Off, every source is
# compiled alone, which checks that each includes what it uses.
option(TARNWELL_UNITY_BUILD "Compile the GUI and file floors' sources in small batches" ON)
if(TARNWELL_UNITY_BUILD)
    set_target_properties(tarnwell_platform tarnwell_presets tarnwell_look tarnwell_browser tarnwell_editor
        PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
endif()

# The floors' own sources take no precompiled header: most include a module or
# two, and loading a header made of everything costs them more than parsing
# what they use (measured cold: 1.3 to 2 times as long per source). The tests
# and benchmarks, which use the audio processors nearly everywhere, keep theirs.

# Names in scripts the look's font lacks are drawn with a font the system's
# font configuration picks (platform/FontFallback.cpp), right-to-left names in
# the order GNU FriBidi gives (look/FallbackTypeface.cpp).
if(UNIX AND NOT APPLE)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
    pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
    target_link_libraries(tarnwell_platform PRIVATE PkgConfig::FONTCONFIG)
    target_link_libraries(tarnwell_look PUBLIC PkgConfig::FRIBIDI)
endif()

# Bytes from outside the process (preset files, host state, settings) are
# parsed by expat, never by the framework's own XML reader.
find_package(EXPAT REQUIRED)
target_link_libraries(tarnwell_presets PRIVATE EXPAT::EXPAT)

# The engine's vector kernels: one portable, header-only layer over SSE2 and
# NEON. Only its headers are used (its package's target would link xtl).
find_path(TARNWELL_XSIMD_INCLUDE_DIR xsimd/xsimd.hpp REQUIRED)
target_include_directories(tarnwell_dsp SYSTEM PRIVATE ${TARNWELL_XSIMD_INCLUDE_DIR})

# A second form of the kernels for AVX2, chosen at run time where the processor
# has it; every other source keeps to the build's own instruction set.
if(APPLE AND "x86_64" IN_LIST CMAKE_OSX_ARCHITECTURES)
    set(TARNWELL_WIDE_VECTOR_FLAGS -Xarch_x86_64 -mavx2)
elseif(NOT APPLE AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(TARNWELL_WIDE_VECTOR_FLAGS -mavx2)
endif()
if(TARNWELL_WIDE_VECTOR_FLAGS)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/dsp/WideEngineKernels.cpp
        TARGET_DIRECTORY tarnwell_dsp PROPERTIES COMPILE_OPTIONS "${TARNWELL_WIDE_VECTOR_FLAGS}")
endif()
# The kernels also for AVX-512 (not in the universal macOS build).
if(NOT APPLE AND TARNWELL_WIDE_VECTOR_FLAGS)
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/dsp/WidestEngineKernels.cpp
        TARGET_DIRECTORY tarnwell_dsp PROPERTIES COMPILE_OPTIONS "-mavx512f")
    target_compile_definitions(tarnwell_dsp PRIVATE TARNWELL_WIDEST_KERNELS=1)
endif()

if(TARGET TarnwellArtwork)
    target_link_libraries(tarnwell_resources PRIVATE TarnwellArtwork)
endif()
