#pragma once

#include <string>

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }
    // Writes a file directly, bypassing any data directory.
    void put(const std::string& name, const std::string& content) const;
    // The file's content, or "<missing>".
    std::string get(const std::string& name) const;

  private:
    std::string _path;
};
