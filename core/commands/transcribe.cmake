# The speech-model download uses libcurl.
find_package(CURL REQUIRED)
target_link_libraries(morfanto_core PUBLIC CURL::libcurl)
