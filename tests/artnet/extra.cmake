# The checked-in OEM code table (artnet/OemCodeTableRows.cpp) must match the published list
# that sits beside the repository; a checkout without that list skips the check.
set(ORVINET_OEM_TSV ${CMAKE_SOURCE_DIR}/../shared/data/artnet-oem-codes.tsv)
set(ORVINET_OEM_MAKER ${CMAKE_SOURCE_DIR}/../shared/data/maker.md)
if(EXISTS ${ORVINET_OEM_TSV} AND EXISTS ${ORVINET_OEM_MAKER})
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME artnet_oem_table_current
             COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/artnet/generate_oem_table.py
                     --tsv ${ORVINET_OEM_TSV} --maker ${ORVINET_OEM_MAKER}
                     --check ${CMAKE_SOURCE_DIR}/artnet/OemCodeTableRows.cpp)
  endif()
endif()
