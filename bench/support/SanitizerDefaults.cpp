// The sanitizer settings of the application, linked into every bench program, so that a bench
// run in a sanitizer build reports what the application would and no more.
#include "App/SanitizerDefaults.h"
