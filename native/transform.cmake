# The pixel loops of the image job and the previews are written as straight runs over samples for
# the compiler to vectorise; -O2's cheapest cost model leaves most of them scalar.
file(GLOB morfanto_transform_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/imaging/transform/*.cpp)
set_source_files_properties(${morfanto_transform_sources} PROPERTIES
  COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
