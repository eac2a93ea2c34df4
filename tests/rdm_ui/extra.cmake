# The simulated node of the maker: built before the tst_net_* tests of this folder that start it.
foreach(name tst_net_rdmpatch_overrule)
  if(TARGET rdm_ui_${name})
    add_dependencies(rdm_ui_${name} orvinet-simulated-node)
  endif()
endforeach()

# The RDM windows against OLA's olad: the test runs beside olad in network namespaces that
# run-with-olad.sh makes inside the test run's own. It binds the Art-Net port only in its own
# namespace, so it shares no lock.
set(olad_test rdm_ui_tst_oladpeer)
add_executable(${olad_test} ${CMAKE_CURRENT_SOURCE_DIR}/rdm_ui/olad/tst_oladpeer.cpp)
orvinet_use_folder(${olad_test} rdm_ui)
orvinet_test_support_dirs(olad_support_dirs rdm_ui)
target_include_directories(${olad_test} PRIVATE ${olad_support_dirs})
target_link_libraries(${olad_test} PRIVATE orvinet_resources Qt5::Test orvinet_test_translation)
target_compile_definitions(${olad_test} PRIVATE
  ORVINET_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVINET_BINARY_DIR="${CMAKE_BINARY_DIR}"
  ORVINET_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/rdm_ui/olad")
add_test(NAME ${olad_test}
         COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${CMAKE_CURRENT_SOURCE_DIR}/rdm_ui/olad/run-with-olad.sh
                 $<TARGET_FILE:${olad_test}>)
set_tests_properties(${olad_test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
