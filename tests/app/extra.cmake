# The start-up tests run the real program.
if(TARGET app_tst_startup)
  add_dependencies(app_tst_startup orvinet-monitor)
endif()
if(TARGET app_tst_net_mainwindow_program)
  add_dependencies(app_tst_net_mainwindow_program orvinet-monitor)
endif()
