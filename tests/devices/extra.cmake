# The simulated node: a helper program the tst_net_* tests of this folder (and later ones) start.
add_executable(orvinet-simulated-node ${CMAKE_CURRENT_LIST_DIR}/simulated_node.cpp)
target_link_libraries(orvinet-simulated-node PRIVATE Qt5::Core Qt5::Network)
set_target_properties(orvinet-simulated-node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
file(GLOB simulated_node_users CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_net_*.cpp)
foreach(src IN LISTS simulated_node_users)
  get_filename_component(name ${src} NAME_WE)
  add_dependencies(devices_${name} orvinet-simulated-node)
endforeach()
