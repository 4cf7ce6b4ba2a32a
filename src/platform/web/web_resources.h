#pragma once

#include <map>
#include <string>

#include "platform/resources.h"

// Images and the font as the page loaded them (paths relative to the page).
class WebResources : public Resources {
  public:
    Texture load_texture(const std::string& relative_path) override;
    Font load_font(const std::string& relative_path) override;
    Texture create_texture(int width, int height, const std::vector<uint8_t>& rgba,
                           const std::string& name) override;
    void clear();

  private:
    std::map<std::string, Texture, std::less<>> _textures;
    std::map<std::string, Font, std::less<>> _fonts;
};
