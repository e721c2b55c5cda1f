/*
 * Checks the prompt sounds as wave files in two places: in the program folder and in a new folder
 * filled by WritePromptSounds. Both go through the same check of header, length and loudness, with
 * the expected length summed from the sound's tones. Two further tests look at the rendered
 * samples directly and at a folder that cannot be written.
 */
#include "tools/soundmaker/prompt_sounds.h"

#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <numeric>

namespace velqo {
namespace {

uint32_t Read32(const QByteArray& bytes, int at)
{
    // Copied bytewise because the offset need not be aligned; the caller makes sure that four
    // bytes follow it.
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

uint16_t Read16(const QByteArray& bytes, int at)
{
    uint16_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 2);
    return value;
}

int PeakOf(const QByteArray& bytes)
{
    int peak = 0;
    // Samples start after the 44-byte header, and at + 1 keeps an odd last byte from being read as
    // half a sample. Widening to int before abs lets -32768 count as 32768.
    for (int at = 44; at + 1 < bytes.size(); at += 2)
        peak = std::max(peak, std::abs(int(int16_t(Read16(bytes, at)))));
    return peak;
}

// A PCM wave file as players read it: RIFF header, 16-bit mono format, and
// a data chunk of the notes' whole length.
void ExpectPlayableWave(const QByteArray& bytes, int milliseconds, const std::string& name)
{
    SCOPED_TRACE(name);
    // Fatal, because the fixed offsets below would reach past the end of a shorter file.
    ASSERT_GE(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes and the data size the whole header: a file of
    // 1044 bytes states 1036 here and 1000 below, which makes 500 samples of two bytes.
    EXPECT_EQ(Read32(bytes, 4), uint32_t(bytes.size() - 8));
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(Read16(bytes, 20), 1);  // PCM
    EXPECT_EQ(Read16(bytes, 22), 1);  // mono
    EXPECT_EQ(Read32(bytes, 24), uint32_t(kSampleRate));
    EXPECT_EQ(Read16(bytes, 34), 16);
    EXPECT_EQ(bytes.mid(36, 4), "data");
    EXPECT_EQ(Read32(bytes, 40), uint32_t(bytes.size() - 44));
    const int samples = int(Read32(bytes, 40) / 2);
    EXPECT_NEAR(samples * 1000.0 / kSampleRate, milliseconds, 1.0 * 15);
    // A well-formed file could still be silent.
    EXPECT_GT(PeakOf(bytes), 5000);
}

int LengthOf(const PromptSound& sound)
{
    return std::accumulate(sound.tones.begin(), sound.tones.end(), 0,
                           [](int sum, const Tone& tone) { return sum + tone.milliseconds; });
}

TEST(PromptSounds, EveryFileTheDeviceTestPlaysIsInTheProgramFolder)
{
    // The wizard's prompts and error sounds, and the speaker test's music.
    const char* const kPlayed[] = {"audio/guide.wav",       "audio/mictest.wav",   "audio/cameratest.wav",
                                   "audio/nettest.wav",     "audio/pctest.wav",    "audio/micerror.wav",
                                   "audio/cameraerror.wav", "wav/speakererror.wav"};
    for (const char* path : kPlayed) {
        QFile file(QStringLiteral(PROGRAM_DIR "/") + path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        // Begin and end come from separate calls, so PromptSounds has to return the same container
        // each time.
        const auto sound = std::find_if(PromptSounds().begin(), PromptSounds().end(),
                                        [&](const PromptSound& s) { return s.path == path; });
        ASSERT_NE(sound, PromptSounds().end()) << path;
        ExpectPlayableWave(file.readAll(), LengthOf(*sound), path);
    }
}

TEST(PromptSounds, ToolWritesEachSoundIntoAFolderOfItsOwn)
{
    const QString folder = test::TestEnvironment::MakeFolder("sounds");
    ASSERT_TRUE(WritePromptSounds(folder.toStdString()));
    for (const PromptSound& sound : PromptSounds()) {
        QFile file(folder + "/" + QString::fromStdString(sound.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << sound.path;
        ExpectPlayableWave(file.readAll(), LengthOf(sound), sound.path);
    }
    // The guide music lasts long enough for its progress bar to mean something.
    EXPECT_GT(LengthOf(PromptSounds().front()), 4000);
}

TEST(PromptSounds, NotesStartAndEndSilentlySoNoClickIsHeard)
{
    const std::vector<int16_t> samples = RenderTones({{440, 100}, {880, 100}});
    // Two notes of 100 ms make a fifth of a second; the second one starts at the sample in the
    // middle.
    ASSERT_EQ(samples.size(), size_t(kSampleRate / 5));
    const size_t boundary = kSampleRate / 10;
    for (size_t at : {size_t(0), boundary - 1, boundary, samples.size() - 1})
        EXPECT_LE(std::abs(samples[at]), 200) << at;
    EXPECT_GT(std::abs(*std::max_element(samples.begin(), samples.end())), 10000);
}

TEST(PromptSounds, AnUnwritableFolderFails)
{
    // /proc accepts no new folders, not even from root, so this fails for whichever user runs the
    // test.
    EXPECT_FALSE(WritePromptSounds("/proc/self/no-such-folder"));
}

}  // namespace
}  // namespace velqo
