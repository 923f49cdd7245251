#include "App/KelvoEditApp.h"

int main(int argc, char** argv) {
    return KelvoEditApp::run(argc, argv);
}
