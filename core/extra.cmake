# The English plural forms live in the resources library; ProgramTranslation registers and installs them.
target_link_libraries(orvinet_${folder} PUBLIC orvinet_resources)
