# FFTW (double precision) for the spectrum's transforms.
pkg_check_modules(MORFANTO_SPECTRUM_LIBS REQUIRED IMPORTED_TARGET fftw3)
target_link_libraries(morfanto_native PRIVATE PkgConfig::MORFANTO_SPECTRUM_LIBS)
