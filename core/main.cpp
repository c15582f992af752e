/*
 * Program entry: control passes to morfanto::main, which does not return normally.
 */
#include "lib/startup.hpp"

int main() { morfanto::main(); }
