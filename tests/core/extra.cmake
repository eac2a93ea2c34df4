# The start-up tests run the real program.
if(TARGET core_tst_startup)
  add_dependencies(core_tst_startup orvinet-monitor)
endif()
if(TARGET core_tst_net_mainwindow_program)
  add_dependencies(core_tst_net_mainwindow_program orvinet-monitor)
endif()
