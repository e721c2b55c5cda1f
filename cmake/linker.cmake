# lld links the large test programs (debug information included) several
# times faster than the default linker; without it the default one links.
option(MIROLAN_LLD "Link with lld when it is installed" ON)
find_program(MIROLAN_LLD_PROGRAM ld.lld)
if(MIROLAN_LLD AND MIROLAN_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()
