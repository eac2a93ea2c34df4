# The checked-in OEM code table (artnet/OemCodeTableRows.cpp) must be what its generator makes of
# the committed inputs in artnet/oem/.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME artnet_oem_table_current
           COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/artnet/generate_oem_table.py
                   --tsv ${CMAKE_SOURCE_DIR}/artnet/oem/artnet-oem-codes.tsv
                   --maker ${CMAKE_SOURCE_DIR}/artnet/oem/korvale-oem-codes.md
                   --check ${CMAKE_SOURCE_DIR}/artnet/OemCodeTableRows.cpp)
endif()
