#include "platform/sdl/probed_choice.h"

#include "platform/sdl/renderer_choice.h"

void ProbedChoice::begin(const Setup& setup) {
    if (_probed || setup.chosen_outside)
        return;
    const std::string first = setup.video_driver.substr(0, setup.video_driver.find(','));
    if (!first.empty() && first != "x11" && first != "wayland")
        return;
    // Without a render node the renderer's choice needs no probe.
    if (!renderer_choice::gpu_may_draw("x11", setup.places.dev.c_str()))
        return;
    _memory.emplace(setup.memory, ProbeMemory::machine_key(setup.places, setup.display));
    if (std::optional<GpuProbe::Answer> known = _memory->recall()) {
        _verdict = *known == GpuProbe::Answer::GPU ? Verdict::GPU : Verdict::SOFTWARE;
        return;
    }
    _probed = _probe.start(setup.body, setup.limit);
    // Without a child to ask, the renderer is tried here as it was before.
}

ProbedChoice::Verdict ProbedChoice::finish() {
    if (!_probed || _finished)
        return _verdict;
    _finished = true;
    std::optional<GpuProbe::Answer> answer = _probe.answer();
    if (!answer) {
        // A child that crashed or hung says OpenGL is no place to draw this time; it is not
        // remembered, as a slow cold start may be all it was.
        _verdict = Verdict::SOFTWARE;
        return _verdict;
    }
    switch (*answer) {
        case GpuProbe::Answer::GPU:
            _verdict = Verdict::GPU;
            break;
        case GpuProbe::Answer::CPU:
            _verdict = Verdict::SOFTWARE;
            break;
        case GpuProbe::Answer::UNTOLD:
            _verdict = Verdict::UNDECIDED;
            break;
    }
    _memory->remember(*answer);
    return _verdict;
}
