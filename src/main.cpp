#include "App/KelvoEditApp.h"
#include "App/SanitizerDefaults.h"

int main(int argc, char** argv) {
    return KelvoEditApp::run(argc, argv);
}
