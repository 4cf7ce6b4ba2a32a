#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Encodes mono samples to OGG Vorbis. The stream serial number is fixed by the caller so the
// same samples always give the same bytes.
bool encode_ogg_vorbis(const std::vector<float>& samples, int sample_rate, float quality,
                       int serial, const std::string& title, std::vector<uint8_t>& out);

struct DecodedAudio {
    int sample_rate = 0;
    int channels = 0;
    std::vector<float> samples;  // channels interleaved
};

std::optional<DecodedAudio> decode_ogg_vorbis(const std::string& path);

}  // namespace tools
