#pragma once

#include <functional>

// A two-way binding to a truth value held elsewhere (the flag that presents a sheet).
struct BoolBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;
};
