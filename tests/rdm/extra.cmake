# The scripted fake Art-Net node checks itself: it binds the fixed Art-Net port.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME rdm_net_fakenode
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/rdm/fake_node_selftest.py)
  set_tests_properties(rdm_net_fakenode PROPERTIES RESOURCE_LOCK fixed_ports SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
