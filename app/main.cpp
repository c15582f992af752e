/*
 * Executable entry; morfanto::main never returns.
 */
#include "startup.hpp"

int main() { morfanto::main(); }
