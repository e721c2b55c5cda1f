/*
 * Synthesises a fixed table of short melodies and writes each one out as a WAV file. PromptSounds
 * holds the notes, RenderTones turns a sound's notes into sine-wave samples, WaveFileBytes puts a
 * header before them, and WritePromptSounds runs that chain sound by sound and stops at the first
 * failure. Note lengths and the header's rate both rest on kSampleRate, so they must keep using
 * the same constant or pitch and tempo shift.
 */
#include "tools/soundmaker/prompt_sounds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace velqo {

namespace {

// Pitches of the notes used below.
constexpr double kC5 = 523.25;
constexpr double kD5 = 587.33;
constexpr double kE5 = 659.25;
constexpr double kF5 = 698.46;
constexpr double kG5 = 783.99;
constexpr double kA5 = 880.0;
constexpr double kC6 = 1046.5;
constexpr double kG4 = 392.0;
constexpr double kE4 = 329.63;
constexpr double kC4 = 261.63;

// About a third of full scale: the peak is 11468 after rounding, so every sample fits int16_t.
constexpr double kAmplitude = 0.35 * 32767;
constexpr int kFadeMilliseconds = 12;

void AppendLittleEndian(std::string& bytes, uint32_t value, int size)
{
    // Lowest byte first whatever the host's byte order: 22050, or 0x5622, in 4 bytes gives 22 56
    // 00 00.
    for (int i = 0; i < size; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xff));
}

}  // namespace

const std::vector<PromptSound>& PromptSounds()
{
    // clang-format off
    static const std::vector<PromptSound> kSounds = {
        // The speaker test's music: long enough to judge the sound.
        {"audio/guide.wav", {{kC5, 400}, {kE5, 400}, {kG5, 400}, {kC6, 600}, {0, 150},
                             {kA5, 400}, {kF5, 400}, {kD5, 400}, {kG5, 600}, {0, 150},
                             {kE5, 400}, {kG5, 400}, {kC6, 400}, {kG5, 400}, {kC6, 900}}},
        {"audio/mictest.wav", {{kE5, 180}, {kA5, 320}}},
        {"audio/cameratest.wav", {{kG5, 140}, {kG5, 140}, {kC6, 300}}},
        {"audio/nettest.wav", {{kC5, 130}, {kE5, 130}, {kG5, 130}, {kC6, 260}}},
        {"audio/pctest.wav", {{kG4, 200}, {kC5, 320}}},
        {"audio/micerror.wav", {{kE4, 260}, {kC4, 420}}},
        {"audio/cameraerror.wav", {{kG4, 200}, {kE4, 200}, {kC4, 420}}},
        {"wav/speakererror.wav", {{kE5, 220}, {kC5, 220}, {kG4, 420}}},
    };
    // clang-format on
    return kSounds;
}

std::vector<int16_t> RenderTones(const std::vector<Tone>& tones)
{
    std::vector<int16_t> samples;
    const int fade = kSampleRate * kFadeMilliseconds / 1000;
    for (const Tone& tone : tones) {
        const int count = kSampleRate * tone.milliseconds / 1000;
        for (int i = 0; i < count; ++i) {
            double value = 0;
            if (tone.frequency_hz > 0) {
                // The smallest of a rising ramp, 1 and a falling ramp. In a 400 ms note of 8820
                // samples, with a fade of 264, it is 0 at i = 0, reaches 1 at 264, starts down
                // after 8555 and is 0 again at 8819.
                const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
                value = kAmplitude * envelope * std::sin(2 * M_PI * tone.frequency_hz * i / kSampleRate);
            }
            samples.push_back(int16_t(std::lround(value)));
        }
    }
    return samples;
}

std::string WaveFileBytes(const std::vector<int16_t>& samples)
{
    const uint32_t data_size = uint32_t(samples.size() * sizeof(int16_t));
    std::string bytes = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    AppendLittleEndian(bytes, 36 + data_size, 4);
    bytes += "WAVEfmt ";
    AppendLittleEndian(bytes, 16, 4);               // format chunk size
    AppendLittleEndian(bytes, 1, 2);                // PCM
    AppendLittleEndian(bytes, 1, 2);                // mono
    AppendLittleEndian(bytes, kSampleRate, 4);      // samples per second
    AppendLittleEndian(bytes, kSampleRate * 2, 4);  // bytes per second
    AppendLittleEndian(bytes, 2, 2);                // block align
    AppendLittleEndian(bytes, 16, 2);               // bits per sample
    bytes += "data";
    AppendLittleEndian(bytes, data_size, 4);
    for (int16_t sample : samples)
        AppendLittleEndian(bytes, uint16_t(sample), 2);
    return bytes;
}

bool WritePromptSounds(const std::string& folder)
{
    for (const PromptSound& sound : PromptSounds()) {
        const std::filesystem::path path = std::filesystem::path(folder) / sound.path;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        const std::string bytes = WaveFileBytes(RenderTones(sound.tones));
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so a late write error still shows in the test below. So does
        // a folder that could not be created, because the open then fails.
        file.close();
        if (!file) {
            std::cerr << "soundmaker: cannot write " << path << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace velqo
