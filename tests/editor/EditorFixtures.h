#pragma once

#include <gtest/gtest.h>
#include <string>

// The line-break and space fixtures in tests/data/editor, compared byte for byte.
namespace editorfixtures {

inline auto names() {
    return testing::Values("crlf.swift", "lone-cr.txt", "nbsp-ls.txt", "mixed.txt");
}

// A test name made of the file name ("crlf_swift").
inline std::string testName(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

} // namespace editorfixtures
