# The lamp panel tests drive simulated nodes (tests/devices).
file(GLOB lamps_net_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_net_*.cpp)
foreach(src IN LISTS lamps_net_tests)
  get_filename_component(name ${src} NAME_WE)
  if(TARGET orvinet-simulated-node)
    add_dependencies(lamps_${name} orvinet-simulated-node)
  endif()
endforeach()
