// Built into every executable of the sanitized build (MORFANTO_SANITIZE): the sanitizers' options
// travel with the programs, so a test, the driver it starts and the tools the driver starts all
// run with them, however they are started. No leak suppressions: none of the libraries the tests
// reach has shown a leak of its own.

// The runtimes call these before they are set up, so they are not instrumented themselves.
#define MORFANTO_SANITIZER_HOOK \
  __attribute__((visibility("default"), used, no_sanitize("address", "undefined")))

extern "C" {

// Leaks are checked at exit (the default); static objects whose initialisers read other files'
// statics before those are initialised are reported too.
MORFANTO_SANITIZER_HOOK const char* __asan_default_options() {
  return "detect_leaks=1:check_initialization_order=1:strict_init_order=1";
}

// A report of undefined behaviour comes with the stack that led there.
MORFANTO_SANITIZER_HOOK const char* __ubsan_default_options() { return "print_stacktrace=1"; }

}  // extern "C"
