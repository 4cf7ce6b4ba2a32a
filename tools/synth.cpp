/*
 * Turns a text score into one loop of samples that can repeat without a seam. parse_score collects
 * settings, voices, patterns and tracks, then expands the tracks into timed notes. render_score
 * adds those notes into a mix two loops long, applies echo, removes the offset and returns the
 * second half scaled to the peak level. The first half exists so that its note tails and echoes
 * ring into the second, as they would on a repeat. Rendering relies on the ranges and voice names
 * that parsing has checked.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>

#include "line_reader.hpp"

namespace tools {

// Rounded to a whole sample once, here, so the mix length and the start of the second pass agree.
// 32 beats at tempo 120 and 22050 Hz give 16 seconds, or 352800 samples.
int64_t Score::loop_samples() const {
    return std::llround(total_beats() * 60.0 / tempo * sample_rate);
}

namespace {

// Counts semitones from the A of the same octave, so C to G are negative. "Bb3" is 2 - 1 - 12 =
// -11 semitones from A4, about 233.1 Hz. Letters must be upper case and the octave a single digit
// from 0 to 8.
std::optional<double> parse_note_frequency(const std::string& name) {
    // Letter, optional sharp or flat, octave: A4 = 440 Hz.
    static const std::map<char, int> SEMITONES = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                                  {'G', -2}, {'A', 0},  {'B', 2}};
    if (name.size() < 2 || !SEMITONES.contains(name[0])) {
        return std::nullopt;
    }
    int semitone = SEMITONES.at(name[0]);
    size_t pos = 1;
    if (name[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (name[pos] == 'b') {
        --semitone;
        ++pos;
    }
    // The length test comes first, so a name that ends after its accidental is rejected before the
    // octave is looked at.
    if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '8') {
        return std::nullopt;
    }
    const int octave = name[pos] - '0';
    return 440.0 * std::pow(2.0, (semitone + (octave - 4) * 12) / 12.0);
}

// The whole word must be a finite number: "0.5" passes, while "0.5s" leaves a character for extra
// and fails.
std::optional<double> parse_number(const std::string& word) {
    std::istringstream in(word);
    double value = 0.0;
    char extra = 0;
    if (!(in >> value) || (in >> extra) || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Consumes the rest of a voice line: a waveform, then key and value pairs in any order, where a
// repeated key keeps its last value. On failure error is set and the voice may be half filled, so
// the caller must drop it.
bool parse_voice(std::istringstream& words, Voice& voice, std::string& error) {
    std::string kind;
    words >> kind;
    if (kind == "pulse") {
        voice.waveform = Waveform::PULSE;
    } else if (kind == "triangle") {
        voice.waveform = Waveform::TRIANGLE;
    } else if (kind == "noise") {
        voice.waveform = Waveform::NOISE;
    } else {
        error = "unknown waveform '" + kind + "'";
        return false;
    }
    // Points into the caller's voice, so storing through an entry sets the field directly;
    // settings not named keep their defaults.
    const std::map<std::string, double*> fields = {
        {"duty", &voice.duty},   {"volume", &voice.volume},        {"attack", &voice.attack},
        {"decay", &voice.decay}, {"sustain", &voice.sustain},      {"release", &voice.release},
        {"tone", &voice.tone},   {"vibrato", &voice.vibrato_rate}, {"depth", &voice.vibrato_depth}};
    std::string key;
    std::string value;
    while (words >> key) {
        if (!fields.contains(key) || !(words >> value) || !parse_number(value)) {
            error = "bad voice setting '" + key + "'";
            return false;
        }
        *fields.at(key) = *parse_number(value);
    }
    // A duty of 0 or 1 would leave a pulse with no second level, and a tone of 0 would hold the
    // filter at silence. Zero times are allowed because envelope never divides by them.
    if (voice.duty <= 0.0 || voice.duty >= 1.0 || voice.tone <= 0.0 || voice.tone > 1.0 ||
        voice.attack < 0.0 || voice.decay < 0.0 || voice.release < 0.0) {
        error = "voice setting out of range";
        return false;
    }
    return true;
}

}  // namespace

// Works in two stages. The lines are read first and tracks kept as raw words, so patterns and
// settings may come after the tracks that need them; a voice, however, must come before its track.
// Notes are built only once the settings have passed their range check.
std::optional<Score> parse_score(const std::string& text, std::string& error) {
    Score score;
    std::map<std::string, std::vector<std::string>> patterns;
    std::vector<std::pair<std::string, std::vector<std::string>>> tracks;
    std::vector<std::string>* block = nullptr;  // the pattern or track being read
    LineReader reader(text);
    std::string line;
    while (reader.next(line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) {
            continue;
        }
        // Inside a block each line is plain data until one starts with "end", so a keyword such as
        // "tempo" is stored as a token here and not obeyed.
        if (block != nullptr) {
            if (keyword == "end") {
                block = nullptr;
                continue;
            }
            block->push_back(keyword);
            for (std::string word; words >> word;) {
                block->push_back(word);
            }
            continue;
        }
        std::string name;
        if (keyword == "voice") {
            Voice voice;
            if (!(words >> name) || !parse_voice(words, voice, error)) {
                // parse_voice sets error on each of its failures, so an empty one means the name
                // was missing.
                return reader.fail(error,
                                   error.empty() ? "expected: voice <name> <waveform> ..." : error);
            }
            score.voices[name] = voice;
        } else if (keyword == "pattern") {
            if (!(words >> name) || patterns.contains(name)) {
                return reader.fail(error, "expected a new pattern name");
            }
            block = &patterns[name];
        } else if (keyword == "track") {
            if (!(words >> name) || !score.voices.contains(name)) {
                return reader.fail(error, "track of an unknown voice");
            }
            tracks.emplace_back(name, std::vector<std::string>{});
            // This pointer into the vector would dangle if tracks grew, but another track can
            // start only after "end" has cleared block.
            block = &tracks.back().second;
        } else {
            const std::map<std::string, double*> reals = {{"tempo", &score.tempo},
                                                          {"echo", &score.echo_seconds},
                                                          {"feedback", &score.echo_feedback},
                                                          {"wet", &score.echo_mix},
                                                          {"peak", &score.peak_dbfs}};
            std::string value;
            // The number is read before the keyword is recognised, so an unknown word with no
            // number after it reports the missing number.
            if (!(words >> value) || !parse_number(value)) {
                return reader.fail(error, "expected a number after '" + keyword + "'");
            }
            const double number = *parse_number(value);
            if (reals.contains(keyword)) {
                *reals.at(keyword) = number;
            } else if (keyword == "meter") {
                score.beats_per_bar = static_cast<int>(number);
            } else if (keyword == "bars") {
                score.bars = static_cast<int>(number);
            } else if (keyword == "rate") {
                score.sample_rate = static_cast<int>(number);
            } else {
                return reader.fail(error, "unknown keyword '" + keyword + "'");
            }
        }
    }
    if (block != nullptr) {
        return reader.fail(error, "missing 'end'");
    }
    // Checked after all lines because settings can come in any order. Tempo and rate are divisors
    // later, feedback below 1 makes echoes die away, and a peak of at most 0 dB keeps the output
    // within full scale.
    if (score.tempo < 20 || score.tempo > 300 || score.bars <= 0 || score.beats_per_bar <= 0 ||
        score.sample_rate < 8000 || score.sample_rate > 48000 || score.echo_feedback < 0 ||
        score.echo_feedback >= 1 || score.peak_dbfs > 0) {
        return reader.fail(error, "score settings out of range");
    }
    for (const auto& [voice, words] : tracks) {
        // Expand @pattern and @pattern*N (one level deep keeps the language simple).
        std::vector<std::string> tokens;
        for (const std::string& word : words) {
            if (word == "|") {
                continue;
            }
            if (word[0] != '@') {
                tokens.push_back(word);
                continue;
            }
            const size_t star = word.find('*');
            // For "@riff*3" star is 5, so four characters from position 1 give "riff"; with no
            // star the rest of the word is the name.
            const std::string pattern = word.substr(1, star == std::string::npos ? star : star - 1);
            int times = 1;
            if (star != std::string::npos) {
                const auto count = parse_number(word.substr(star + 1));
                if (!count || *count < 1 || *count > 64) {
                    return reader.fail(error, "bad repeat in '" + word + "'");
                }
                times = static_cast<int>(*count);
            }
            if (!patterns.contains(pattern)) {
                return reader.fail(error, "unknown pattern '" + pattern + "'");
            }
            for (int i = 0; i < times; ++i) {
                // Tokens are copied as they stand, so an '@' word inside a pattern is not expanded
                // and fails as a note below.
                for (const std::string& token : patterns.at(pattern)) {
                    if (token != "|") {
                        tokens.push_back(token);
                    }
                }
            }
        }
        // Each track starts at beat 0, so tracks sound together. A token is pitch:beats, as in
        // "Bb3:1.5"; "r" is a rest, which moves the beat on without adding a note.
        double beat = 0.0;
        for (const std::string& token : tokens) {
            const size_t colon = token.find(':');
            const auto beats =
                colon == std::string::npos ? std::nullopt : parse_number(token.substr(colon + 1));
            if (!beats || *beats <= 0) {
                return reader.fail(error, "bad note '" + token + "' in track " + voice);
            }
            const std::string pitch = token.substr(0, colon);
            double frequency = 0.0;
            if (pitch != "r") {
                const auto parsed = parse_note_frequency(pitch);
                if (!parsed) {
                    return reader.fail(error, "bad pitch '" + pitch + "' in track " + voice);
                }
                frequency = *parsed;
            }
            if (frequency > 0.0) {
                score.notes.push_back(Note{voice, frequency, beat, *beats});
            }
            beat += *beats;
        }
        // Each track has to fill the loop exactly. The tolerance covers binary rounding, since ten
        // notes of 0.1 beats do not add up to exactly 1.
        if (std::abs(beat - score.total_beats()) > 1e-9) {
            return reader.fail(error, "track " + voice + " lasts " + std::to_string(beat) +
                                          " beats, not " + std::to_string(score.total_beats()));
        }
    }
    return score;
}

namespace {

// Smooths the discontinuities of a naive pulse so the lead stays soft instead of buzzing.
double poly_blep(double t, double dt) {
    // t is the phase from 0 to 1 and dt the phase step of one sample. The correction rises from 0
    // to 1 in the sample before the wrap and from -1 to 0 in the one after: with dt 0.02 it is
    // 0.25 at t = 0.99 and -0.25 at t = 0.01.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Loudness t seconds into a note that is held for gate seconds, before the voice's volume is
// applied.
double envelope(const Voice& voice, double t, double gate) {
    auto held = [&](double time) {
        if (time < voice.attack) {
            return time / voice.attack;
        }
        time -= voice.attack;
        if (time < voice.decay) {
            return 1.0 + (voice.sustain - 1.0) * time / voice.decay;
        }
        return voice.sustain;
    };
    if (t < gate) {
        return held(t);
    }
    // The release fades from the level reached at the gate, so a note shorter than its attack does
    // not jump. With attack 0.1, gate 0.05 and release 0.2, the level is 0.5 at the gate and 0.25
    // a tenth of a second later. A release of 0 returns 0 before the division.
    const double level = held(gate);
    const double after = t - gate;
    return after >= voice.release ? 0.0 : level * (1.0 - after / voice.release);
}

// Adds to out without clearing it, so notes can overlap. offset is the sample where the pass
// begins, and the note runs past its gate for the length of the release.
void render_note(const Score& score, const Voice& voice, const Note& note, int64_t offset,
                 std::vector<double>& out) {
    const double rate = score.sample_rate;
    const double seconds_per_beat = 60.0 / score.tempo;
    const double gate = note.beats * seconds_per_beat;
    const int64_t start = offset + std::llround(note.start_beat * seconds_per_beat * rate);
    const int64_t length = static_cast<int64_t>((gate + voice.release) * rate) + 1;
    double phase = 0.0;
    double filtered = 0.0;
    double noise_value = 1.0;
    uint32_t lfsr = 0x7001u;
    for (int64_t i = 0; i < length; ++i) {
        const int64_t at = start + i;
        // Drops what falls outside the mix, such as a release that outlasts the second pass.
        if (at < 0 || at >= static_cast<int64_t>(out.size())) {
            continue;
        }
        const double t = static_cast<double>(i) / rate;
        const double vibrato =
            1.0 + voice.vibrato_depth * std::sin(2.0 * std::numbers::pi * voice.vibrato_rate * t);
        // The step in cycles per sample: 440 Hz at 22050 Hz is about 0.02. A vibrato depth of 0.01
        // swings the pitch by 1 percent each way.
        const double dt = note.frequency * vibrato / rate;
        double sample = 0.0;
        switch (voice.waveform) {
            case Waveform::PULSE:
                sample = (phase < voice.duty ? 1.0 : -1.0) + poly_blep(phase, dt);
                // The pulse also falls at phase == duty. Shifting the phase puts that edge at 0
                // for poly_blep, and the sign is reversed because this edge goes down.
                sample -= poly_blep(std::fmod(phase + 1.0 - voice.duty, 1.0), dt);
                break;
            case Waveform::TRIANGLE:
                sample = 4.0 * std::abs(phase - 0.5) - 1.0;
                break;
            case Waveform::NOISE:
                sample = noise_value;
                break;
        }
        phase += dt;
        // Noise holds its value for a whole cycle, so the note's frequency sets how often it
        // changes.
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            if (voice.waveform == Waveform::NOISE) {
                // The 15-bit shift register of the old sound chips: our own, seeded, repeatable.
                const uint32_t bit = (lfsr ^ (lfsr >> 1)) & 1u;
                // The first step takes 0x7001 to 0x7800. The register must not start at 0, because
                // it would then stay there and the noise would never change.
                lfsr = (lfsr >> 1) | (bit << 14);
                noise_value = (lfsr & 1u) ? 1.0 : -1.0;
            }
        }
        // A one-pole low-pass: tone 1 passes the sample unchanged, while 0.25 moves a quarter of
        // the way each time, from 0 to 0.25 to 0.4375 for a steady input of 1.
        filtered += voice.tone * (sample - filtered);
        out[at] += filtered * envelope(voice, t, gate) * voice.volume;
    }
}

// Pulse waves of uneven duty carry a mean of their own, which clicks when a track starts or
// stops. A one-pole high-pass (about 9 Hz at 22 kHz) runs over both passes, so the kept second
// pass starts from the state the first one left, just as the loop's restart does; what mean is
// left is taken off the kept pass as a constant, which keeps the loop's seam as it was.
void remove_dc(std::vector<double>& mix, int64_t loop) {
    constexpr double POLE = 0.9975;
    double previous_in = 0.0;
    double previous_out = 0.0;
    for (double& sample : mix) {
        const double out = sample - previous_in + POLE * previous_out;
        previous_in = sample;
        previous_out = out;
        sample = out;
    }
    double sum = 0.0;
    for (int64_t i = loop; i < 2 * loop; ++i) {
        sum += mix[static_cast<size_t>(i)];
    }
    // The lower bound of 1 avoids dividing by zero when the loop is empty.
    const double mean = sum / static_cast<double>(std::max<int64_t>(loop, 1));
    for (int64_t i = loop; i < 2 * loop; ++i) {
        mix[static_cast<size_t>(i)] -= mean;
    }
}

}  // namespace

std::vector<float> render_score(const Score& score) {
    const int64_t loop = score.loop_samples();
    std::vector<double> mix(static_cast<size_t>(loop * 2), 0.0);
    // A tail that crosses the end of the first pass lands at the start of the second, where a
    // repeat needs it.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Note& note : score.notes) {
            render_note(score, score.voices.at(note.voice), note, pass * loop, mix);
        }
    }
    if (score.echo_seconds > 0.0) {
        const auto delay =
            static_cast<size_t>(std::llround(score.echo_seconds * score.sample_rate));
        std::vector<double> wet(mix.size(), 0.0);
        // Starting at delay keeps i - delay from wrapping below zero. Each echo feeds the next, so
        // a feedback of 0.4 repeats a sound at 1, 0.4 and 0.16 before echo_mix scales them.
        for (size_t i = delay; i < mix.size(); ++i) {
            wet[i] = mix[i - delay] + score.echo_feedback * wet[i - delay];
        }
        for (size_t i = 0; i < mix.size(); ++i) {
            mix[i] += score.echo_mix * wet[i];
        }
    }
    remove_dc(mix, loop);
    // Measured after the echo and the offset removal, since both change the peak. The tiny
    // starting value keeps a silent score from dividing by zero.
    double peak = 1e-9;
    for (int64_t i = loop; i < 2 * loop; ++i) {
        peak = std::max(peak, std::abs(mix[i]));
    }
    const double gain = std::pow(10.0, score.peak_dbfs / 20.0) / peak;
    std::vector<float> out(static_cast<size_t>(loop));
    for (int64_t i = 0; i < loop; ++i) {
        // Rounds to whole 16-bit steps and scales back to float, so a peak of 0 dB comes out as
        // 32767 / 32768.
        const double quantised = std::round(mix[loop + i] * gain * 32767.0);
        out[i] = static_cast<float>(quantised / 32768.0);
    }
    return out;
}

}  // namespace tools
