# ASan + UBSan for every target when ZNT_SANITIZE is on (CI runs the suite once this way).
if(ZNT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
