# Project-wide compiler settings: strict warnings, reproducible floating point, optional sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
                    -Wnull-dereference -Wdouble-promotion -Wformat=2)
# GCC 12 reports false -Wrestrict overlaps inside std::string's inlined copies (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-restrict)
endif()
# No fused multiply-add: the physics must give the same bits on every machine.
add_compile_options(-ffp-contract=off)
if(TOLLIVANE_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
if(TOLLIVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
