# A call at a small host block runs through more code than a core's
# first-level instruction cache holds, so every call fetches most of it again.
# The linker packs the functions such a call runs (hot-code-order.txt, written
# by tools/hot-code-order.sh) side by side, so that they span fewer pages and
# stream in order. That needs every function in a section of its own and a
# linker that orders by symbol (lld); without lld the build links as before.
# Names the list no longer matches are skipped without a word: the list only
# moves code, it never adds or drops any.

option(TARNWELL_HOT_CODE_ORDER "Place the audio path's per-call code side by side" ON)

if(TARNWELL_HOT_CODE_ORDER AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    find_program(TARNWELL_LLD NAMES ld.lld)
    if(TARNWELL_LLD)
        add_compile_options(-ffunction-sections)
        add_link_options(-fuse-ld=lld
            "LINKER:--symbol-ordering-file=${CMAKE_CURRENT_LIST_DIR}/hot-code-order.txt"
            "LINKER:--no-warn-symbol-ordering")
    else()
        message(STATUS "ld.lld not found: the per-call code keeps the default layout")
    endif()
endif()
