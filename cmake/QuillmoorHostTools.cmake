# Programs that run on the build machine during a cross build, built with the host's own compiler
# in a project of their own under <build>/host-tools/.
#
# quillmoor_host_tool(<target> SOURCE_DIR <folder> PROGRAM <file name> OUT_VAR <variable>)
#   Builds the CMake project in <folder> (optimised, with the build's warning setting) whenever the
#   build runs, so a changed source is picked up; <variable> gets the path of the program it makes.
#   Custom commands run that path and depend on <target>.
include(ExternalProject)

function(quillmoor_host_tool target)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;PROGRAM;OUT_VAR" "" ${ARGN})
  set(binary_dir "${PROJECT_BINARY_DIR}/host-tools/${target}")
  set(program "${binary_dir}/${ARG_PROGRAM}")
  ExternalProject_Add(${target}
    SOURCE_DIR "${ARG_SOURCE_DIR}"
    BINARY_DIR "${binary_dir}"
    # Nothing of the cross toolchain is handed down: the host's compilers and libraries.
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUILLMOOR_WERROR=${QUILLMOOR_WERROR}
    # `cmake --build` honours CMAKE_BUILD_PARALLEL_LEVEL, as the outer build does.
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${program}"
    INSTALL_COMMAND ""
    STEP_TARGETS build)
  set(${ARG_OUT_VAR} "${program}" PARENT_SCOPE)
endfunction()
