# Runs the front end's production build into ui/dist, then touches the stamp file.
#   cmake -DUI_DIR=... -DNPM=... -DSTAMP=... [-DREUSE_DIST=ON] -P build_ui.cmake
# With REUSE_DIST, an existing ui/dist is taken as it is.
if(REUSE_DIST AND EXISTS "${UI_DIR}/dist/index.html")
  file(TOUCH "${STAMP}")
  return()
endif()
if(NOT EXISTS "${UI_DIR}/node_modules/.bin/vite")
  message(FATAL_ERROR
    "${UI_DIR}/node_modules is missing or incomplete: run `bash scripts/deps` "
    "(or `npm ci` in ui/) before building.")
endif()
if(NOT NPM OR NOT EXISTS "${NPM}")
  message(FATAL_ERROR "npm was not found: run `bash scripts/deps` to install Node.js and npm.")
endif()
execute_process(COMMAND "${NPM}" run build
  WORKING_DIRECTORY "${UI_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The front-end build (npm run build in ${UI_DIR}) failed: ${result}")
endif()
if(NOT EXISTS "${UI_DIR}/dist/index.html")
  message(FATAL_ERROR "The front-end build left no ${UI_DIR}/dist/index.html")
endif()
file(TOUCH "${STAMP}")
