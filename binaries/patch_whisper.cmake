# Two changes to whisper.cpp's source (SOURCE: its folder); running this again changes nothing.
# 1. ggml also loads CPU back ends from the current working folder, which is the user's (wherever
#    the application was started): a "libggml-cpu-*.so" left there would run inside whisper-cli.
#    Only the executable's own folder is searched.
# 2. Of ggml's x86-64 feature levels, those that add little over a neighbour are not built, which
#    halves the build: x64, sse42, sandybridge, haswell, skylakex, icelake and alderlake remain;
#    a processor of a dropped level loads the nearest level below it.
set(registry ${SOURCE}/ggml/src/ggml-backend-reg.cpp)
file(READ ${registry} text)
string(REPLACE "search_paths.push_back(fs::current_path());" "" text "${text}")
file(WRITE ${registry} "${text}")

set(variants ${SOURCE}/ggml/src/CMakeLists.txt)
file(READ ${variants} text)
string(REGEX REPLACE
       "ggml_add_cpu_backend_variant\\((ivybridge|piledriver|cannonlake|cascadelake|cooperlake|zen4|sapphirerapids) [^)\n]*\\)"
       "" text "${text}")
file(WRITE ${variants} "${text}")
