# The RDM device model reaches the application object, whose models reach
# back into the other folders: the linker needs more passes over the cycle of
# static libraries than the default two.
set_property(TARGET orvinet_rdm PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
