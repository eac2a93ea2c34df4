# Helpers shared by the folder and test CMake files.

set(ORVINET_MODEL_QT Qt5::Core Qt5::Gui Qt5::Network Qt5::Xml)
set(ORVINET_WIDGET_QT Qt5::Widgets Qt5::OpenGL Qt5::Multimedia)

# orvinet_add_folder(<folder> [USES <folder>...])
#   <folder>/*.cpp            -> orvinet_<folder>          (must not use Qt Widgets)
#   <folder>/widgets/*.cpp|ui -> orvinet_<folder>_widgets
# orvinet_<folder> links the model libraries of the folders it uses; orvinet_<folder>_widgets
# links orvinet_<folder> and both libraries of each folder it uses. The links are private, so
# a folder's headers are seen only by the libraries that declare the folder: an include of an
# undeclared folder does not compile. A folder may use only folders that stand before it in
# ORVINET_FOLDERS.
function(orvinet_add_folder folder)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "USES")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orvinet_add_folder(${folder}): unexpected '${ARG_UNPARSED_ARGUMENTS}'; "
                        "write orvinet_add_folder(${folder} USES <folder>...)")
  endif()
  list(FIND ORVINET_FOLDERS ${folder} own_position)
  if(own_position LESS 0)
    message(FATAL_ERROR "Folder '${folder}' is not listed in ORVINET_FOLDERS (${ORVINET_FOLDERS}).")
  endif()
  foreach(used IN LISTS ARG_USES)
    list(FIND ORVINET_FOLDERS ${used} used_position)
    if(used_position LESS 0 OR NOT used_position LESS own_position)
      message(FATAL_ERROR "Folder '${folder}' declares that it uses '${used}', which does not stand "
                          "before it in ORVINET_FOLDERS (${ORVINET_FOLDERS}): a folder may use only "
                          "the folders below it, so that no two folders use each other.")
    endif()
    if(NOT TARGET orvinet_${used})
      message(FATAL_ERROR "Folder '${folder}' uses '${used}', which has not been added yet: "
                          "add the folders in the order of ORVINET_FOLDERS.")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ORVINET_USES_${folder} ${ARG_USES})

  file(GLOB model_src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  file(GLOB widget_src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/widgets/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/widgets/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/widgets/*.ui)
  if(NOT model_src)
    set(model_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  if(NOT widget_src)
    set(widget_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(orvinet_${folder} ${ORVINET_LIBRARY_KIND} ${model_src})
  target_include_directories(orvinet_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/${folder})
  target_link_libraries(orvinet_${folder} PUBLIC ${ORVINET_MODEL_QT} PkgConfig::LIBZIP)
  foreach(used IN LISTS ARG_USES)
    target_link_libraries(orvinet_${folder} PRIVATE orvinet_${used})
  endforeach()
  # Folder-specific extras (generated sources, more link libraries).
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/extra.cmake)
    include(${CMAKE_SOURCE_DIR}/${folder}/extra.cmake)
  endif()

  add_library(orvinet_${folder}_widgets ${ORVINET_LIBRARY_KIND} ${widget_src})
  target_include_directories(orvinet_${folder}_widgets PUBLIC ${CMAKE_SOURCE_DIR}/${folder}/widgets)
  target_link_libraries(orvinet_${folder}_widgets PUBLIC ${ORVINET_WIDGET_QT} PRIVATE orvinet_${folder})
  foreach(used IN LISTS ARG_USES)
    target_link_libraries(orvinet_${folder}_widgets PRIVATE orvinet_${used} orvinet_${used}_widgets)
  endforeach()
  set_target_properties(orvinet_${folder}_widgets PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/${folder}/widgets)
  if(ORVINET_UNITY_BUILD)
    set_target_properties(orvinet_${folder} orvinet_${folder}_widgets PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# orvinet_use_folder(<target> <folder>): <target> (a test, a bench, the program) uses <folder>'s
# two libraries and those of every folder that <folder> declares.
function(orvinet_use_folder target folder)
  get_property(uses GLOBAL PROPERTY ORVINET_USES_${folder})
  target_link_libraries(${target} PRIVATE orvinet_${folder}_widgets orvinet_${folder})
  foreach(used IN LISTS uses)
    target_link_libraries(${target} PRIVATE orvinet_${used}_widgets orvinet_${used})
  endforeach()
endfunction()

# orvinet_use_models(<target> <folder>): <target> uses <folder>'s model library and those of every
# folder that <folder> declares, and no widgets.
function(orvinet_use_models target folder)
  get_property(uses GLOBAL PROPERTY ORVINET_USES_${folder})
  target_link_libraries(${target} PRIVATE orvinet_${folder})
  foreach(used IN LISTS uses)
    target_link_libraries(${target} PRIVATE orvinet_${used})
  endforeach()
endfunction()

# orvinet_test_support_dirs(<variable> <folder>): the shared test fixtures a test of <folder>
# may include, tests/support/<folder> and tests/support/<used> of every folder it uses, so a
# fixture of a higher folder does not compile in a lower folder's test.
function(orvinet_test_support_dirs variable folder)
  get_property(uses GLOBAL PROPERTY ORVINET_USES_${folder})
  set(dirs)
  foreach(seen IN LISTS folder uses)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/support/${seen})
      list(APPEND dirs ${CMAKE_SOURCE_DIR}/tests/support/${seen})
    endif()
  endforeach()
  set(${variable} ${dirs} PARENT_SCOPE)
endfunction()

# orvinet_add_tests(<dir>): every tst_*.cpp in <dir> becomes one QtTest
# executable and one CTest test. Tests whose file name starts with
# tst_net_ bind fixed ports and share the resource lock "fixed_ports".
function(orvinet_add_tests dir)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  get_filename_component(folder ${dir} NAME)
  orvinet_test_support_dirs(support_dirs ${folder})
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    set(target ${folder}_${name})
    add_executable(${target} ${src})
    orvinet_use_folder(${target} ${folder})
    target_include_directories(${target} PRIVATE ${support_dirs})
    target_link_libraries(${target} PRIVATE orvinet_resources Qt5::Test orvinet_test_translation)
    target_compile_definitions(${target} PRIVATE
      ORVINET_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVINET_BINARY_DIR="${CMAKE_BINARY_DIR}" ORVINET_TEST_DIR="${dir}")
    add_test(NAME ${target} COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    if(name MATCHES "^tst_net_")
      set_tests_properties(${target} PROPERTIES RESOURCE_LOCK fixed_ports)
    endif()
  endforeach()
endfunction()

# orvinet_check_test_support(<folder>): every header in tests/support/<folder> compiles on its
# own against <folder>'s libraries and the fixtures of the folders below it (one object file per
# header, built with everything else; nothing links or runs).
function(orvinet_check_test_support folder)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/${folder}/*.h)
  if(NOT headers)
    return()
  endif()
  set(sources)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME_WE)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/support_check/${folder}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${name}.h\"\n" @ONLY)
    list(APPEND sources ${source})
  endforeach()
  set(target ${folder}_support_check)
  add_library(${target} OBJECT ${sources})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  orvinet_use_folder(${target} ${folder})
  orvinet_test_support_dirs(support_dirs ${folder})
  target_include_directories(${target} PRIVATE ${support_dirs})
  target_link_libraries(${target} PRIVATE orvinet_resources Qt5::Test)
  target_compile_definitions(${target} PRIVATE
    ORVINET_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVINET_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ORVINET_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/${folder}")
endfunction()
