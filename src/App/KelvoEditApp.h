#pragma once

// The application entry: creates the application object, the shared state and the windows.
namespace KelvoEditApp {

int run(int argc, char** argv);

} // namespace KelvoEditApp
