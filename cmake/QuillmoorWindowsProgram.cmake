# The resources every Windows program of ours carries: the icon (made by the media generator),
# the manifest (version 6 of the common controls, run with the user's own rights) and the version
# information, in one resource script generated for the program.
#
# quillmoor_windows_program(<target> DESCRIPTION <text> [WINDOWS_SUBSYSTEM]
#                           [SCREENSAVER_NAME <text>])
#   DESCRIPTION is the version information's file description. WINDOWS_SUBSYSTEM makes a program
#   that never opens a console window. SCREENSAVER_NAME is the name the system's screensaver list
#   shows for a .scr (its string resource 1). Set OUTPUT_NAME and SUFFIX of the target before.

function(quillmoor_windows_program target)
  cmake_parse_arguments(ARG "WINDOWS_SUBSYSTEM" "DESCRIPTION;SCREENSAVER_NAME" "" ${ARGN})
  include(QuillmoorResources)  # QUILLMOOR_GENERATED_ICON
  get_target_property(QM_NAME ${target} OUTPUT_NAME)
  if(NOT QM_NAME)
    set(QM_NAME ${target})
  endif()
  get_target_property(suffix ${target} SUFFIX)
  if(NOT suffix)
    set(suffix "${CMAKE_EXECUTABLE_SUFFIX}")
  endif()
  set(QM_TARGET ${target})
  set(QM_FILE_NAME "${QM_NAME}${suffix}")
  set(QM_DESCRIPTION "${ARG_DESCRIPTION}")
  set(QM_ICON "${QUILLMOOR_GENERATED_ICON}")
  set(QM_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(QM_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  # The manifest's identity names the processor the program is built for.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QM_ARCHITECTURE amd64)
  else()
    set(QM_ARCHITECTURE x86)
  endif()
  set(QM_STRINGS "")
  if(ARG_SCREENSAVER_NAME)
    set(QM_STRINGS "STRINGTABLE\nBEGIN\n  1, \"${ARG_SCREENSAVER_NAME}\"\nEND\n")
  endif()

  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_program")
  set(QM_MANIFEST "${dir}/program.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in" "${QM_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in" "${dir}/program.rc" @ONLY)
  set_source_files_properties("${dir}/program.rc" PROPERTIES
    OBJECT_DEPENDS "${QM_MANIFEST};${QUILLMOOR_GENERATED_ICON}")
  target_sources(${target} PRIVATE "${dir}/program.rc")
  add_dependencies(${target} quillmoor_media)  # the icon
  if(ARG_WINDOWS_SUBSYSTEM)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
endfunction()
