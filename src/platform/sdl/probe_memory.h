#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_data_dir.h"
#include "platform/sdl/gpu_probe.h"

// The GPU probe's answer, kept in the data folder so that later starts on the same machine
// skip the probe. It is bound to a key: the render devices (their PCI identities and kernel
// drivers from /sys), the display asked for, SDL's version and the boot, so that a changed
// device, another display (a remote desktop) or a reboot (a new driver, a virtual machine
// given 3D) asks again. Only a whole, well-formed file made for this key is believed.
class ProbeMemory {
  public:
    static constexpr const char* FILE_NAME = "renderer_probe.txt";
    // Larger than any file this writes: a bigger one is not ours and is not read whole.
    static constexpr size_t MAX_BYTES = 256;

    // Where the machine is read; fixed folders in the game, temporary ones in tests.
    struct Places {
        std::string dev = "/dev";
        std::string sys = "/sys";
        std::string boot_id = "/proc/sys/kernel/random/boot_id";
    };

    // A short text naming what the answer depends on; `display` names the display asked for
    // (the video driver and display names from the environment: only compared, never used).
    static std::string machine_key(const Places& places, std::string_view display);

    // `dir` null: nothing is remembered.
    ProbeMemory(FileDataDir* dir, std::string key) : _dir(dir), _key(std::move(key)) {}

    // GPU or CPU as remembered for this key; none when missing, made for another key or
    // damaged.
    std::optional<GpuProbe::Answer> recall() const;
    // Keeps GPU or CPU (written atomically); false when it could not be written.
    bool remember(GpuProbe::Answer answer);

    // The file's whole text for `answer` under `key`.
    static std::string text_for(std::string_view key, GpuProbe::Answer answer);

  private:
    FileDataDir* _dir;
    std::string _key;
};
