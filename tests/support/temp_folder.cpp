/*
 * Makes a uniquely named folder with mkdtemp, lets a test write and read files in it byte for
 * byte, and deletes it on destruction. When creation fails the path falls back to /tmp itself,
 * which the destructor must therefore leave alone.
 */
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TempFolder::TempFolder() {
    char pattern[] = "/tmp/mirethul-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    _path = made ? made : "/tmp";
}

TempFolder::~TempFolder() {
    if (_path != "/tmp") {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
}

void TempFolder::put(const std::string& name, const std::string& content) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempFolder::get(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
