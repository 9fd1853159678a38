// Linked with one engine library whole and the libraries it declares, so
// that any symbol the library needs from a layer above it stays undefined.
int main() { return 0; }
