// Keeps what the whiteboard's drawing layer holds when that is exactly the
// replay of a sequence of strokes, and a few earlier such layers, so that a
// page shown again or a board replayed after a clear starts from a kept
// layer and replays only the strokes that came after it. The layer's
// pixels are trusted only while the image is the one last reported here
// (its cache key): any other drawing on it makes it unknown.
#pragma once

#include "mirolan/board/paint_stroke.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace velqo {

using PaintStrokePtr = std::shared_ptr<PaintStroke>;
using StrokeSequence = std::vector<PaintStrokePtr>;

class LayerReplayCache {
public:
    // The layer is transparent: the replay of nothing.
    void LayerFresh(const QImage* layer);
    // Something not known to equal a replay was drawn on the layer.
    void LayerTouched();
    // The layer holds exactly the replay of sequence.
    void LayerHolds(const StrokeSequence& sequence, const QImage* layer);
    // One more stroke was replayed on the layer, which held a replay before.
    void StrokeAppended(const PaintStrokePtr& stroke, const QImage* layer);
    // A drag begins drawing on the layer; when resumable, the stroke it
    // files may be declared replayed again (Resume) unless the cache heard
    // of anything else meanwhile.
    void Suspend(bool resumable);
    // The drag draws on: a replay put on the layer during the drag is no
    // longer one, and is not resumed.
    void DrawnLive();
    // The drag's stroke is on the layer exactly as its replay would be.
    void Resume(const PaintStrokePtr& stroke, const QImage* layer);

    // The layer is transparent as last reported.
    bool IsFresh(const QImage* layer) const;
    // The layer holds exactly the replay of first followed by second,
    // without the last `missing` strokes of the two. changes counts the
    // caller's changes to the two other than appending: while it stays the
    // same, only what was appended since the last call is compared.
    bool Holds(const StrokeSequence& first, const StrokeSequence& second, size_t missing, const QImage* layer,
               uint64_t changes) const;

    // Keeps layer (shared, not copied) as a snapshot of the replay it holds,
    // when it holds one of at least one stroke.
    void Keep(const QImage* layer);
    // Puts into *layer the kept snapshot of the longest prefix of sequence
    // whose picture has the layer's size; returns the number of strokes it
    // holds (0, and *layer untouched, when none fits).
    size_t Restore(const StrokeSequence& sequence, QImage* layer);

    // Snapshots kept at most; the least recently used goes first.
    static constexpr size_t kSnapshots = 4;

private:
    struct Snapshot {
        StrokeSequence strokes;
        QImage image;
    };
    bool Trusted(const QImage* layer) const;
    void Record(const QImage* layer);
    static bool IsPrefix(const StrokeSequence& prefix, const StrokeSequence& sequence);

    // How much of held_ the last Holds found equal, at which count of
    // changes and with how many strokes in its first sequence.
    struct Checked {
        uint64_t changes = 0;
        size_t length = 0;
        size_t first = 0;
    };
    size_t Unchanged(const StrokeSequence& first, uint64_t changes) const;

    mutable Checked checked_;
    bool exact_ = false;
    bool suspended_ = false;
    qint64 layer_key_ = 0;
    StrokeSequence held_;
    std::deque<Snapshot> snapshots_;
};

}  // namespace velqo
