# VORLEN_SANITIZE (for example address,undefined; scripts/test --sanitize) builds every target of
# the tree with those sanitizers. Set before any target is declared, so that all of them get it.
if(VORLEN_SANITIZE)
  add_compile_options(-fsanitize=${VORLEN_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VORLEN_SANITIZE})
  if(VORLEN_SANITIZE MATCHES "undefined")
    # Undefined behaviour ends the program instead of printing and going on, so that it fails
    # the test that ran into it.
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
