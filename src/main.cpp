/*
 * Applies the memory policy first, then returns the application's exit code.
 */
#include "App/KelvoEditApp.h"
#include "App/SanitizerDefaults.h"
#include "Services/MemoryPolicy.h"

int main(int argc, char** argv) {
    MemoryPolicy::returnLargeBlocksToTheSystem();
    return KelvoEditApp::run(argc, argv);
}
