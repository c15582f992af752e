# Copies whisper-cli, its shared libraries and every CPU back end from whisper.cpp's output
# folder (FROM) into the folder of Morfanto's executables (TO).
file(GLOB libraries ${FROM}/lib*.so)
file(COPY ${FROM}/whisper-cli ${libraries} DESTINATION ${TO})
