#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstBus GstBus;
typedef struct _GstAppSink GstAppSink;

namespace velqo::rtcsdk {

struct DeviceEntry;

// One GStreamer pipeline, built from a launch description whose device
// element is named "device" (its "device" property is set from the entry,
// never spliced into the text). Bus messages reach the handler on
// GStreamer's threads.
class GstPipeline {
public:
    using ErrorHandler = std::function<void(const std::string& message)>;
    using EosHandler = std::function<void()>;
    // On GStreamer's streaming thread, one packet at a time.
    using PacketHandler = std::function<void(const uint8_t* data, size_t size)>;

    GstPipeline() = default;
    ~GstPipeline();
    GstPipeline(const GstPipeline&) = delete;
    GstPipeline& operator=(const GstPipeline&) = delete;

    // Initialises GStreamer once per process; false when it cannot start.
    static bool InitLibrary();
    // The launch text of a device: its element and fixed properties, named
    // name ("device" gets its device property set by Build).
    static std::string DeviceElement(const DeviceEntry& entry, bool is_source, const char* name = "device");

    bool Build(const std::string& description, const DeviceEntry* device, std::string* error);
    GstElement* Element(const char* name) const;
    void SetErrorHandler(ErrorHandler handler) { error_handler_ = std::move(handler); }
    void SetEosHandler(EosHandler handler) { eos_handler_ = std::move(handler); }
    // The buffers of the appsink named sink go to handler (set before Play).
    void ForwardPackets(const char* sink, PacketHandler handler);
    // The same with the moment each packet's first sound or picture was
    // taken (its time stamp on the steady clock), taken at the input of the
    // sink named sink (any sink), which then never sees them: no sample is
    // made nor queued for a packet that only goes on to a socket.
    using TimedHandler =
        std::function<void(const uint8_t* data, size_t size, std::chrono::steady_clock::time_point taken_at)>;
    void ForwardTimedPackets(const char* sink, TimedHandler handler);

    bool Play(std::string* error);
    // Waits up to wait for the end of the stream (so encoders have finished
    // their files), or an error; true when it came.
    bool AwaitEnd(std::chrono::milliseconds wait);
    void Stop();
    bool Running() const { return pipeline_ != nullptr; }
    // Back to the start, for a file played in a loop.
    void Rewind();

private:
    static int OnBusMessage(GstBus* bus, GstMessage* message, void* self);
    void Handle(GstMessage* message);

    GstElement* pipeline_ = nullptr;
    ErrorHandler error_handler_;
    EosHandler eos_handler_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool eos_ = false;
};

// Pulls the sample an appsink announced and hands its bytes to handler, on
// the streaming thread; false at the end of the stream.
bool PullSampleBytes(GstAppSink* sink, const GstPipeline::PacketHandler& handler);
// The same with the buffer's time stamp (running time in ns, or none).
using TimedPacketHandler = std::function<void(const uint8_t* data, size_t size, uint64_t pts)>;
bool PullTimedSample(GstAppSink* sink, const TimedPacketHandler& handler);

}  // namespace velqo::rtcsdk
