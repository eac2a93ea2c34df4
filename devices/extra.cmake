# The port icons of the DMX nodes live in the resources library; the devices library registers them.
target_link_libraries(orvinet_${folder} PUBLIC orvinet_resources)
