#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// A fresh folder under /tmp for one benchmark program, removed when it goes.
class BenchFolder {
  public:
    BenchFolder() {
        char pattern[] = "/tmp/mirethul-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        _path = made ? made : "";
    }
    ~BenchFolder() {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::string& path() const { return _path; }

  private:
    std::string _path;
};
