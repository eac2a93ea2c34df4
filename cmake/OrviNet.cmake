# Helpers shared by the folder and test CMake files.

set(ORVINET_MODEL_QT Qt5::Core Qt5::Gui Qt5::Network Qt5::Xml)
set(ORVINET_WIDGET_QT Qt5::Widgets Qt5::OpenGL Qt5::Multimedia)

# orvinet_add_folder(<folder>)
#   <folder>/*.cpp            -> orvinet_<folder>          (must not use Qt Widgets)
#   <folder>/widgets/*.cpp|ui -> orvinet_<folder>_widgets
function(orvinet_add_folder folder)
  file(GLOB model_src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  file(GLOB widget_src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/widgets/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/widgets/*.h
       ${CMAKE_SOURCE_DIR}/${folder}/widgets/*.ui)
  file(GLOB generated_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/generated/*.cmake)
  if(NOT model_src)
    set(model_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  if(NOT widget_src)
    set(widget_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(orvinet_${folder} STATIC ${model_src})
  target_include_directories(orvinet_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/${folder})
  target_link_libraries(orvinet_${folder} PUBLIC ${ORVINET_MODEL_QT} PkgConfig::LIBZIP)
  # Folder-specific extras (generated sources, more link libraries).
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/extra.cmake)
    include(${CMAKE_SOURCE_DIR}/${folder}/extra.cmake)
  endif()

  add_library(orvinet_${folder}_widgets STATIC ${widget_src})
  target_include_directories(orvinet_${folder}_widgets PUBLIC ${CMAKE_SOURCE_DIR}/${folder}/widgets)
  target_link_libraries(orvinet_${folder}_widgets PUBLIC orvinet_${folder} ${ORVINET_WIDGET_QT})
  set_target_properties(orvinet_${folder}_widgets PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/${folder}/widgets)
endfunction()

# orvinet_add_tests(<dir>): every tst_*.cpp in <dir> becomes one QtTest
# executable and one CTest test. Tests whose file name starts with
# tst_net_ bind fixed ports and share the resource lock "fixed_ports".
function(orvinet_add_tests dir)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    get_filename_component(folder ${dir} NAME)
    set(target ${folder}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE orvinet_all_widgets orvinet_resources Qt5::Test)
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
