# The RDM windows' pictures live in the resources library; the models register them.
target_link_libraries(orvinet_${folder} PUBLIC orvinet_resources)
