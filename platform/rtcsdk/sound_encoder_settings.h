#pragma once

#include <memory>

typedef struct _GstElement GstElement;

namespace velqo::rtcsdk {

struct SoundEncoderSettingsState;

// What the sound's encoder (opusenc) is told while the sound flows: its
// rate and mode, the sound each packet carries, the loss it prepares for.
// opusenc takes a change at once, on the thread that makes it, while its
// streaming thread slices and encodes the sound: a 60 ms slice met at a
// 40 ms frame size aborted the whole process, and a change of mode under an
// encoding broke the encoder's state. Here a change waits for the next
// buffer and is made on the streaming thread before the encoder sees it.
class SoundEncoderSettings {
public:
    struct Values {
        int bitrate = 0;
        int bitrate_type = 0;  // opusenc's "bitrate-type"
        int frame_ms = 0;      // opusenc's "frame-size" (its values are the milliseconds)
        int loss_percent = 0;

        bool operator==(const Values& other) const
        {
            return bitrate == other.bitrate && bitrate_type == other.bitrate_type &&
                   frame_ms == other.frame_ms && loss_percent == other.loss_percent;
        }
        bool operator!=(const Values& other) const { return !(*this == other); }
    };

    SoundEncoderSettings();
    ~SoundEncoderSettings();
    SoundEncoderSettings(const SoundEncoderSettings&) = delete;
    SoundEncoderSettings& operator=(const SoundEncoderSettings&) = delete;

    // Before the pipeline plays: sets them on the encoder at once; later
    // ones go in before the next buffer.
    void Install(GstElement* encoder, const Values& values);
    // From any thread.
    void Set(const Values& values);
    // Before the pipeline goes.
    void Uninstall();

private:
    std::shared_ptr<SoundEncoderSettingsState> state_;
};

}  // namespace velqo::rtcsdk
