# SPDX-License-Identifier: MIT
# Compile time. Included at the end of the top CMakeLists.txt, once every target is known.
# docs/building.md ("Build time") says where the time goes and how it was measured.

# The standard headers nearly every source of the libraries, programs and tools includes are
# parsed once per build instead of once per file: they were half of the parsing and a quarter
# of compiling those sources. One small target owns the precompiled header; the others reuse
# it, so they must be compiled alike (the PIC, hidden-visibility video encoder is not, and
# keeps to its own includes). The web and fuzz builds compile the same sources without it, so
# a missing include still shows there.
add_library(coil_std_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/std_pch.cpp)
# <string> and <memory> stay out: GCC 12 then reports its own false -Warray-bounds from inside
# std::string, which it hides when the header is read normally.
target_precompile_headers(coil_std_pch PRIVATE
  <algorithm> <array> <cstdint> <cstdio> <cstring> <functional> <optional> <vector>)
function(coil_reuse_std_pch)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      target_precompile_headers(${target} REUSE_FROM coil_std_pch)
    endif()
  endforeach()
endfunction()
coil_reuse_std_pch(coil_core coil_game coil_title coil_headless coil_sdl coil_video coil_run game
                   title)
foreach(tool_src IN LISTS TOOLS_SRC)
  get_filename_component(tool ${tool_src} NAME_WE)
  coil_reuse_std_pch(${tool})
endforeach()
