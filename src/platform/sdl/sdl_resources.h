#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <string>

#include "platform/resources.h"

// Images and fonts under the asset root, each loaded once and shared by path.
class SdlResources : public Resources {
  public:
    SdlResources(SDL_Renderer* renderer, std::string asset_root);

    Texture load_texture(const std::string& relative_path) override;
    Font load_font(const std::string& relative_path) override;
    Texture create_texture(int width, int height, const std::vector<uint8_t>& rgba,
                           const std::string& name) override;

    const std::string& asset_root() const { return _asset_root; }
    std::string full_path(const std::string& relative_path) const;
    // Drops the caches (textures die with their last holder).
    void clear();

  private:
    SDL_Renderer* _renderer;
    std::string _asset_root;
    std::map<std::string, Texture> _textures;
    std::map<std::string, Font> _fonts;
};
