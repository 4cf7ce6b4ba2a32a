#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tools {

enum class Waveform { PULSE, TRIANGLE, NOISE };

struct Voice {
    Waveform waveform = Waveform::PULSE;
    double duty = 0.5;  // pulse only
    double volume = 0.3;
    double attack = 0.01;  // seconds
    double decay = 0.1;
    double sustain = 0.7;  // level, 0 to 1
    double release = 0.1;
    double tone = 1.0;           // one-pole low-pass, 1 = open, smaller is darker
    double vibrato_rate = 0.0;   // hertz
    double vibrato_depth = 0.0;  // fraction of the frequency
};

struct Note {
    std::string voice;
    double frequency = 0.0;  // 0 for a rest
    double start_beat = 0.0;
    double beats = 0.0;
};

// A score as read from its text form (see tools/music/*.txt for the language).
struct Score {
    double tempo = 80.0;  // beats a minute
    int beats_per_bar = 4;
    int bars = 0;
    int sample_rate = 22050;
    double echo_seconds = 0.0;
    double echo_feedback = 0.0;
    double echo_mix = 0.0;
    double peak_dbfs = -1.0;
    std::map<std::string, Voice> voices;
    std::vector<Note> notes;

    double total_beats() const { return static_cast<double>(bars) * beats_per_bar; }
    // The loop length in samples: a whole number of bars.
    int64_t loop_samples() const;
};

std::optional<Score> parse_score(const std::string& text, std::string& error);

// Renders the score twice in a row and keeps the second pass, so the tails of the last notes
// and the echo carry over into the start and the loop joins without a click. The mix loses its
// DC offset (a high-pass, then the kept pass's own mean), is normalised to the score's peak and
// quantised to 16 bits.
std::vector<float> render_score(const Score& score);

}  // namespace tools
