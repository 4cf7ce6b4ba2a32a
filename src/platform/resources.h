#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Handles a back end fills in. Empty handles are valid: a missing image draws as nothing.
struct TextureData {
    virtual ~TextureData() = default;
    int width = 0;
    int height = 0;
    std::string name;  // the path it came from, or a label for images made in memory
};
using Texture = std::shared_ptr<TextureData>;

struct FontData {
    virtual ~FontData() = default;
    std::string name;
};
using Font = std::shared_ptr<FontData>;

// Loads images and fonts by a path relative to the asset root (for example "assets/up.png").
class Resources {
  public:
    virtual ~Resources() = default;
    virtual Texture load_texture(const std::string& relative_path) = 0;
    virtual Font load_font(const std::string& relative_path) = 0;
    // Pixels are row-major RGBA, one byte per channel, width * height * 4 bytes.
    virtual Texture create_texture(int width, int height, const std::vector<uint8_t>& rgba,
                                   const std::string& name) = 0;
};
