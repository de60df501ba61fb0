/*
 * Passes the process arguments to RunHost and returns its exit code.
 */
#include "host_startup.h"

int main(int argc, char** argv) { return RunHost(argc, argv); }
