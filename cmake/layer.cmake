# velmoria_layer(name DEPS ... [PRIVATE_DEPS ...]): a static library of every .cpp in this folder
# and below. DEPS are what its headers need too; PRIVATE_DEPS only its sources (a library whose
# headers it keeps to itself).
function(velmoria_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(velmoria_${name} STATIC ${sources})
  velmoria_warnings(velmoria_${name})
  target_include_directories(velmoria_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(velmoria_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
