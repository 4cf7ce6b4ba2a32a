/*
 * Encodes mono samples into an OGG Vorbis file held in memory, and decodes such a file from disk
 * into interleaved floats. Encoding passes through fixed stages: samples go to the analyser, which
 * yields blocks, then packets, then pages, and append_page collects the pages. The three Vorbis
 * headers have to go in before any sound.
 */
#include "ogg_vorbis.hpp"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace tools {

namespace {

// The page only points into the stream's own buffers, so its bytes are copied before the next
// libogg call can reuse them.
void append_page(const ogg_page& page, std::vector<uint8_t>& out) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

bool encode_ogg_vorbis(const std::vector<float>& samples, int sample_rate, float quality,
                       int serial, const std::string& title, std::vector<uint8_t>& out) {
    out.clear();
    vorbis_info info;
    vorbis_info_init(&info);
    // The 1 is the channel count. On failure only `info` exists yet, so it alone is cleared, and
    // `out` stays empty.
    if (vorbis_encode_init_vbr(&info, 1, sample_rate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header;
    ogg_packet header_comment;
    ogg_packet header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    // flush, not pageout, forces the headers out at once, because Vorbis sound has to begin on a
    // fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) {
        append_page(page, out);
    }

    constexpr size_t CHUNK = 4096;
    size_t position = 0;
    bool finished = false;
    while (!finished) {
        // 10000 samples go in as 4096, 4096 and 1808; the next count is 0, which marks the end.
        // Empty input starts with that 0.
        const size_t count = std::min(CHUNK, samples.size() - position);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(position), count, buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            position += count;
        }
        // Drains all blocks that are ready before more samples go in. pageout gives a page only
        // when enough packets have gathered, so some stay behind for the flush below.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append_page(page, out);
                    finished = finished || ogg_page_eos(&page) != 0;
                }
            }
        }
        if (count == 0) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                append_page(page, out);
            }
            finished = true;
        }
    }
    // Taken down in reverse order of need: the block before the analyser it belongs to, and `info`
    // last, as the analyser refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

std::optional<DecodedAudio> decode_ogg_vorbis(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        return std::nullopt;
    }
    const vorbis_info* info = ov_info(&file, -1);
    DecodedAudio audio{static_cast<int>(info->rate), info->channels, {}};
    int section = 0;
    while (true) {
        float** pcm = nullptr;
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        // A gap or damage in the data fails the whole decode instead of returning shortened sound.
        if (frames < 0) {
            ov_clear(&file);
            return std::nullopt;
        }
        if (frames == 0) {
            break;
        }
        for (long i = 0; i < frames; ++i) {
            for (int c = 0; c < audio.channels; ++c) {
                // libvorbis keeps one array per channel; this order turns stereo into left, right,
                // left, right.
                audio.samples.push_back(pcm[c][i]);
            }
        }
    }
    ov_clear(&file);
    return audio;
}

}  // namespace tools
