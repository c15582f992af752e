# The media-library commands call the native media library in process.
target_link_libraries(morfanto_core PUBLIC morfanto_native)
