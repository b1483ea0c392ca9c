# velmoria_layer(name DEPS ... [PRIVATE_DEPS ...] [EXCLUDE ...]): a static library of every .cpp in
# this folder and below, but those of EXCLUDE (built into a library of their own). DEPS are what
# its headers need too; PRIVATE_DEPS only its sources (a library whose headers it keeps to itself).
#
# Includes are written "layer/file.hpp", from src/, yet no layer has src/ on its include path:
# that would let it include the headers of layers it does not link. Each layer has an include
# root of its own in the build tree instead, a directory holding one symbolic link,
# <name> -> src/<name>. The root is a PUBLIC include directory, so a library sees its own folder
# and those of the layers it links, directly or through another, and no other: including any
# other layer's header fails to compile. (The layer_includes test checks the same for every file
# of src/, also the headers that no build compiles.)
set(VELMORIA_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer_roots)
function(velmoria_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(velmoria_${name} STATIC ${sources})
  velmoria_warnings(velmoria_${name})
  set(root ${VELMORIA_LAYER_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  target_include_directories(velmoria_${name} PUBLIC ${root})
  target_link_libraries(velmoria_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})

  # For the layer_includes test: the layer and the layers it links, one line per layer.
  set(linked "")
  foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
    if(dep MATCHES "^velmoria_(.+)$")
      list(APPEND linked ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(JOIN linked " " linked)
  set_property(GLOBAL APPEND_STRING PROPERTY VELMORIA_LAYER_DEPS "${name} ${linked}\n")
endfunction()
