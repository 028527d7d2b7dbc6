/*
 * Hands the command line to runHostApp and returns its exit code.
 */
#include "host/app/HostApp.h"

int main(int argc, char **argv)
{
    return host::runHostApp(argc, argv);
}
