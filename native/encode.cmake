# Image encoders: libjpeg-turbo, zlib (PNG), libwebp, libavif (aom), libtiff and giflib.
pkg_check_modules(MORFANTO_ENCODE_LIBS REQUIRED IMPORTED_TARGET libjpeg libwebp libavif libtiff-4 zlib)
find_library(MORFANTO_GIF_LIBRARY gif REQUIRED)
find_path(MORFANTO_GIF_INCLUDE gif_lib.h REQUIRED)

target_include_directories(morfanto_native PRIVATE ${MORFANTO_GIF_INCLUDE})
target_link_libraries(morfanto_native PRIVATE PkgConfig::MORFANTO_ENCODE_LIBS ${MORFANTO_GIF_LIBRARY})

# The encoder tests read the files back with the same libraries, and PNG with libpng.
if(MORFANTO_TESTS)
  pkg_check_modules(MORFANTO_ENCODE_TEST_LIBS REQUIRED IMPORTED_TARGET libpng)
  function(morfanto_link_encode_tests)
    if(TARGET native_tests)
      target_include_directories(native_tests PRIVATE ${MORFANTO_GIF_INCLUDE})
      target_link_libraries(native_tests PRIVATE PkgConfig::MORFANTO_ENCODE_LIBS
        PkgConfig::MORFANTO_ENCODE_TEST_LIBS ${MORFANTO_GIF_LIBRARY})
    endif()
  endfunction()
  # native_tests is defined after this file is read.
  cmake_language(DEFER CALL morfanto_link_encode_tests)
endif()
