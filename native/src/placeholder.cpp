// Defines one global integer, set to zero, and nothing else.
int morfanto_native_placeholder = 0;
