// Varnoke8n: the console program, which runs one problem script to its end without windows.
#include "Varnoke.h"

int main(int argc, char** argv) { return console_main(argc, argv); }
