/*
 * Hands changed encoder settings from the calling thread to the streaming thread. Set only stores
 * the wanted values under the mutex; OnBuffer, a probe on the encoder's sink pad, compares them
 * with the applied ones and sets what differs. Several calls between two buffers thus collapse
 * into the last one. Each Install starts with a fresh state, which the probe shares.
 */
#include "platform/rtcsdk/sound_encoder_settings.h"

#include "platform/rtcsdk/pad_probe.h"

#include <gst/gst.h>

#include <mutex>

namespace velqo::rtcsdk {

// Shared with the probe, which may outlive the settings until its pipeline
// goes.
struct SoundEncoderSettingsState {
    PadProbe probe;
    std::mutex mutex;  // the values
    SoundEncoderSettings::Values wanted;
    SoundEncoderSettings::Values applied;
};

namespace {

using Values = SoundEncoderSettings::Values;

void Apply(GstElement* encoder, const Values& from, const Values& to)
{
    // Rate and mode go together when either changes; a new loss figure alone touches neither.
    if (to.bitrate != from.bitrate || to.bitrate_type != from.bitrate_type)
        g_object_set(encoder, "bitrate-type", to.bitrate_type, "bitrate", to.bitrate, nullptr);
    if (to.frame_ms != from.frame_ms)
        g_object_set(encoder, "frame-size", to.frame_ms, nullptr);
    if (to.loss_percent != from.loss_percent)
        g_object_set(encoder, "packet-loss-percentage", to.loss_percent, nullptr);
}

// On the streaming thread, before the encoder takes the buffer in: no
// slice of the sound is under way.
GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    SoundEncoderSettingsState& state = PadProbe::StateOf<SoundEncoderSettingsState>(data);
    Values from, to;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.wanted == state.applied)
            return GST_PAD_PROBE_OK;
        from = state.applied;
        to = state.wanted;
        // Recorded under the same lock as the read, so a Set that comes during Apply differs from
        // it and is picked up at the next buffer.
        state.applied = to;
    }
    // Done outside the lock, so Set never waits for the encoder to take its properties.
    Apply(GST_PAD_PARENT(pad), from, to);
    return GST_PAD_PROBE_OK;
}

}  // namespace

// A state exists from the start, so Set and Uninstall work before Install, though values set that
// early are dropped with it.
SoundEncoderSettings::SoundEncoderSettings() : state_(std::make_shared<SoundEncoderSettingsState>()) {}

SoundEncoderSettings::~SoundEncoderSettings()
{
    Uninstall();
}

void SoundEncoderSettings::Install(GstElement* encoder, const Values& values)
{
    // The old probe has to go while state_ still leads to it.
    Uninstall();
    state_ = std::make_shared<SoundEncoderSettingsState>();
    // Equal at first, so the probe changes nothing until a Set brings different values.
    state_->wanted = state_->applied = values;
    if (!encoder)
        return;
    g_object_set(encoder, "bitrate-type", values.bitrate_type, "bitrate", values.bitrate, "frame-size",
                 values.frame_ms, "packet-loss-percentage", values.loss_percent, nullptr);
    state_->probe.Add(
        encoder, "sink",
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), &OnBuffer,
        state_);
}

void SoundEncoderSettings::Set(const Values& values)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->wanted = values;
}

void SoundEncoderSettings::Uninstall()
{
    state_->probe.Remove();
}

}  // namespace velqo::rtcsdk
