# System libraries of the image decoders.
pkg_check_modules(morfanto_decode_jpeg REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(morfanto_decode_png REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(morfanto_decode_tiff REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(morfanto_decode_webp REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
# giflib ships no pkg-config file.
find_path(MORFANTO_GIF_INCLUDE_DIR gif_lib.h REQUIRED)
find_library(MORFANTO_GIF_LIBRARY gif REQUIRED)

target_include_directories(morfanto_native PRIVATE ${MORFANTO_GIF_INCLUDE_DIR})
target_link_libraries(morfanto_native PRIVATE
  PkgConfig::morfanto_decode_jpeg PkgConfig::morfanto_decode_png PkgConfig::morfanto_decode_tiff
  PkgConfig::morfanto_decode_webp ${MORFANTO_GIF_LIBRARY})

# The decoder tests write their fixtures with the same libraries (and libwebpmux, zlib); the test
# executable is defined after this file, so link it once the folder is processed.
if(MORFANTO_TESTS)
  pkg_check_modules(morfanto_decode_test_libs REQUIRED IMPORTED_TARGET libwebpmux zlib)
  function(morfanto_link_decode_tests)
    if(TARGET native_tests)
      target_include_directories(native_tests PRIVATE ${MORFANTO_GIF_INCLUDE_DIR})
      target_link_libraries(native_tests PRIVATE
        PkgConfig::morfanto_decode_jpeg PkgConfig::morfanto_decode_png
        PkgConfig::morfanto_decode_tiff PkgConfig::morfanto_decode_webp
        PkgConfig::morfanto_decode_test_libs ${MORFANTO_GIF_LIBRARY})
    endif()
  endfunction()
  cmake_language(DEFER CALL morfanto_link_decode_tests)
endif()
