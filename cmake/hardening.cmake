# Debian's hardening flags (those dpkg-buildflags gives a package): a checked C library,
# stack protection, and a read-only relocation table bound at start. _FORTIFY_SOURCE needs an
# optimised build; the sanitizers bring checks of their own and are left as they are.
include(CheckCXXCompilerFlag)
if(PELLMARK_SANITIZE)
  return()
endif()
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  message(FATAL_ERROR "PELLMARK_HARDENING needs an optimised build (CMAKE_BUILD_TYPE=RelWithDebInfo)")
endif()
add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
  -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "PELLMARK_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(-Wl,-z,relro -Wl,-z,now)
