#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velqo {

// One note of a prompt sound; a frequency of 0 is a rest.
struct Tone {
    double frequency_hz;
    int milliseconds;
};

// One sound of the installation: its path under the program folder and its
// notes.
struct PromptSound {
    std::string path;
    std::vector<Tone> tones;
};

inline constexpr int kSampleRate = 22050;

// The device test's prompts and the speaker test's guide music.
const std::vector<PromptSound>& PromptSounds();

// 16-bit mono samples of the notes; each note fades in and out so that no
// click is heard between notes.
std::vector<int16_t> RenderTones(const std::vector<Tone>& tones);

// A RIFF/WAVE file (PCM, 16 bit, mono, kSampleRate) holding samples.
std::string WaveFileBytes(const std::vector<int16_t>& samples);

// Writes every sound under folder, creating its subfolders; false and a
// message on stderr when a file cannot be written.
bool WritePromptSounds(const std::string& folder);

}  // namespace velqo
