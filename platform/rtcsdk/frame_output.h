// The end of a video pipeline that hands its frames to the program.
#pragma once

#include "platform/rtcsdk/gst_pipeline.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <mutex>
#include <string>

typedef struct _GstPad GstPad;
typedef struct _GstSample GstSample;

namespace velqo::rtcsdk {

// Takes each frame as an image and the size of the video it was scaled
// from; returns the size the next frames should come in (where the view
// draws them), or an empty size to leave it as it is.
using FrameHandler = std::function<QSize(const QImage& frame, QSize source)>;

// Frames scaled to the size the handler asks for and converted to BGRx, so
// a view only copies them and a small tile costs little.
class FrameOutput {
public:
    FrameOutput() = default;
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;
    ~FrameOutput();

    // The pipeline's text from the frames' conversion to their appsink.
    static std::string Text();
    // The frames of pipeline (built from Text()) go to handler, on
    // GStreamer's thread, until the pipeline stops; false when it has no
    // such end.
    bool Attach(GstPipeline& pipeline, FrameHandler handler);
    // One frame from the appsink (its callback).
    void Deliver(GstSample* sample);

private:
    QSize SourceSize() const;
    void Ask(QSize size);
    void Release();

    // Attach runs on the engine's thread, Deliver on a streaming thread that
    // GStreamer takes from its pool: what Attach leaves is handed over under
    // this lock rather than through GStreamer's own.
    std::mutex mutex_;
    FrameHandler handler_;
    GstElement* fit_ = nullptr;     // the size filter (a reference of ours)
    GstPad* source_pad_ = nullptr;  // where the frames enter the scaler
    QSize asked_;
};

}  // namespace velqo::rtcsdk
