# The decoder fuzzers (native/fuzz/), built with clang when it and its fuzzing runtime are
# installed, and run as CTest tests: each for a fixed number of inputs from the committed seeds and
# the decoder-bomb fixtures. A second build of the same sources (a sanitizer build, say) can leave
# them out with -DMORFANTO_FUZZERS=OFF.
option(MORFANTO_FUZZERS "Build the decoder fuzzers and run them as tests (needs clang)" ON)
if(NOT MORFANTO_FUZZERS)
  return()
endif()
find_program(MORFANTO_CLANG clang)
find_program(MORFANTO_CLANGXX clang++)
if(NOT MORFANTO_CLANG OR NOT MORFANTO_CLANGXX)
  message(STATUS "clang not found: the decoder fuzzers are not built")
  return()
endif()
execute_process(COMMAND ${MORFANTO_CLANGXX} -print-file-name=libclang_rt.fuzzer-x86_64.a
                OUTPUT_VARIABLE morfanto_fuzzer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${morfanto_fuzzer_runtime}")
  message(STATUS "clang's fuzzing runtime not found: the decoder fuzzers are not built")
  return()
endif()

include(ExternalProject)
set(morfanto_fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
ExternalProject_Add(native_fuzzers
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
  BINARY_DIR ${morfanto_fuzz_dir}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_C_COMPILER=${MORFANTO_CLANG} -DCMAKE_CXX_COMPILER=${MORFANTO_CLANGXX}
             -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${MORFANTO_BIN_DIR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

# Inputs per target: a few seconds each on a loaded two-core machine.
set(morfanto_fuzz_inputs png 5000 jpeg 2000 gif 3000 webp 4000 tiff 3000 bmp 20000 ico 20000
    exif 100000)
while(morfanto_fuzz_inputs)
  list(POP_FRONT morfanto_fuzz_inputs target inputs)
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${target})
  if(NOT target STREQUAL "exif")
    list(APPEND seeds ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/decoder-bombs)
  endif()
  add_test(NAME fuzz_${target}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run.sh ${MORFANTO_BIN_DIR}/fuzz_${target}
                   ${inputs} ${seeds}
           WORKING_DIRECTORY ${morfanto_fuzz_dir})
  set_tests_properties(fuzz_${target} PROPERTIES TIMEOUT 300 LABELS fuzz)
endwhile()
