# Fails when a file of src/<layer>/ includes a header of a layer that its library does not link,
# directly or through another layer, or when a file outside src/shell (another layer, a test, a
# benchmark, a tool) includes one of the shell's internals in shell/detail/. Run with
# -DSOURCE_DIR=<src> -DLAYER_DEPS=<file>, the file holding one line per layer: its name, then the
# layers it links.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${LAYER_DEPS} lines)
set(layers "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  string(REPLACE " " ";" words "${line}")
  list(POP_FRONT words layer)
  list(APPEND layers ${layer})
  set(direct_${layer} ${words})
endforeach()

# What each layer may include: itself and every layer it reaches through its links.
foreach(layer IN LISTS layers)
  set(reached ${layer})
  set(pending ${direct_${layer}})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST reached)
      list(APPEND reached ${next})
      list(APPEND pending ${direct_${next}})
    endif()
  endwhile()
  set(allowed_${layer} ${reached})
endforeach()

set(checked 0)
set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.hpp)
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/([^\"]*)\".*$" "\\1;\\2" parts "${include}")
      list(GET parts 0 included)
      if(included IN_LIST layers AND NOT included IN_LIST allowed_${layer})
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        list(GET parts 1 header)
        string(APPEND violations
          "\n  ${shown} includes ${included}/${header}, but ${layer} does not link ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

# The tests, benchmarks and tools lie beside src/.
get_filename_component(project_dir ${SOURCE_DIR} DIRECTORY)
file(GLOB_RECURSE outside_shell
  ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.hpp
  ${project_dir}/tests/*.cpp ${project_dir}/tests/*.hpp
  ${project_dir}/bench/*.cpp ${project_dir}/bench/*.hpp
  ${project_dir}/tools/*.cpp ${project_dir}/tools/*.hpp)
set(checked_outside 0)
foreach(file IN LISTS outside_shell)
  file(RELATIVE_PATH in_src ${SOURCE_DIR} ${file})
  if(in_src MATCHES "^shell/")
    continue()
  endif()
  math(EXPR checked_outside "${checked_outside} + 1")
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"shell/detail/")
  foreach(include IN LISTS includes)
    file(RELATIVE_PATH shown ${project_dir} ${file})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${include}")
    string(APPEND violations "\n  ${shown} includes ${header}, which only the shell may include")
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "headers included out of bounds:${violations}")
endif()
list(LENGTH layers layer_count)
message(STATUS "layer includes: ${checked} files of ${layer_count} layers include only what they link; "
  "${checked_outside} files outside src/shell include none of its internals")
