#pragma once

// Settings for sanitizer builds, compiled into each program that includes this header
// (exactly once per program): the settings hold however the program is started.
// System libraries keep a few allocations until exit; those are not our leaks.
extern "C" {
const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
const char* __lsan_default_options() {
    return "print_suppressions=0";
}
const char* __lsan_default_suppressions() {
    return "leak:libQt6\nleak:libfontconfig\nleak:libglib\nleak:libgio\nleak:libdbus\nleak:libxkbcommon\n"
           "leak:libX11\nleak:libxcb\nleak:libEGL\nleak:libGLX\n";
}
}
