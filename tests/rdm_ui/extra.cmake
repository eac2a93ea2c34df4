# The simulated node of the maker: built before the tst_net_* tests of this folder that start it.
foreach(name tst_net_rdmpatch_overrule)
  if(TARGET rdm_ui_${name})
    add_dependencies(rdm_ui_${name} orvinet-simulated-node)
  endif()
endforeach()
