/*
 * Hands the arguments to RunKovrel and exits with the status it returns.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return RunKovrel(argc, argv); }
