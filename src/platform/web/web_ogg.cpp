// The page's own Ogg Vorbis decoder, for browsers whose Web Audio refuses the tracks (Safari
// before 18.4): stb_vorbis from Debian's libstb-dev, compiled into the module.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

extern "C" {

// Room in the module's memory for `bytes` bytes the page copies in; null when there is none.
EMSCRIPTEN_KEEPALIVE uint8_t* mirethul_ogg_buffer(int bytes) {
    if (bytes <= 0)
        return nullptr;
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
}

// Decodes `length` bytes of Ogg Vorbis at `data` (freed here) into interleaved 16-bit samples;
// out[0..2] get the channels, the rate and the frames. The samples, or null when the bytes are
// no track; the page frees them with mirethul_ogg_free.
EMSCRIPTEN_KEEPALIVE int16_t* mirethul_ogg_decode(uint8_t* data, int length, int* out) {
    if (!data || length <= 0 || !out) {
        std::free(data);
        return nullptr;
    }
    int channels = 0;
    int rate = 0;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_memory(data, length, &channels, &rate, &samples);
    std::free(data);
    if (frames <= 0 || channels <= 0 || channels > 8 || rate <= 0 || !samples) {
        std::free(samples);
        return nullptr;
    }
    out[0] = channels;
    out[1] = rate;
    out[2] = frames;
    return samples;
}

EMSCRIPTEN_KEEPALIVE void mirethul_ogg_free(int16_t* samples) {
    std::free(samples);
}
}
