# lld links the sanitized programs, heavy with debug information, several times faster than the
# default linker; where it is missing the build links as before.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELLUMARK_HAVE_LLD)
if(VELLUMARK_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
