/*
 * Tracks which strokes the drawing layer shows and keeps a few snapshots of earlier layers. held_
 * lists the strokes, exact_ says whether the list describes the layer, and layer_key_ ties it to
 * one state of the image. Callers must report after each drawing step, since the reporting methods
 * pass through Record, which takes the new key. Holds and IsFresh then answer from that state,
 * while Keep and Restore move layers in and out of the snapshots.
 */
#include "mirolan/board/layer_replay_cache.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velqo {

void LayerReplayCache::Record(const QImage* layer)
{
    exact_ = layer && !layer->isNull();
    // QImage changes its cache key when the image is modified, so a later mismatch reveals drawing
    // that was not reported.
    layer_key_ = exact_ ? layer->cacheKey() : 0;
    suspended_ = false;
    if (!exact_) {
        held_.clear();
        checked_ = {};
    }
}

bool LayerReplayCache::Trusted(const QImage* layer) const
{
    return exact_ && layer && !layer->isNull() && layer->cacheKey() == layer_key_;
}

void LayerReplayCache::LayerFresh(const QImage* layer)
{
    held_.clear();
    checked_ = {};
    Record(layer);
}

void LayerReplayCache::LayerTouched()
{
    Record(nullptr);
}

void LayerReplayCache::LayerHolds(const StrokeSequence& sequence, const QImage* layer)
{
    held_ = sequence;
    checked_ = {};
    Record(layer);
}

void LayerReplayCache::StrokeAppended(const PaintStrokePtr& stroke, const QImage* layer)
{
    // Appended before Record, which empties the list again if the layer is null.
    held_.push_back(stroke);
    Record(layer);
}

void LayerReplayCache::Suspend(bool resumable)
{
    // Must read exact_ before the next line clears it. held_ stays as it is, so that Resume can
    // append the finished stroke to it.
    suspended_ = exact_ && resumable;
    exact_ = false;
}

void LayerReplayCache::DrawnLive()
{
    if (exact_)
        suspended_ = false;
    exact_ = false;
}

void LayerReplayCache::Resume(const PaintStrokePtr& stroke, const QImage* layer)
{
    if (!suspended_)
        return LayerTouched();
    StrokeAppended(stroke, layer);
}

bool LayerReplayCache::IsFresh(const QImage* layer) const
{
    return Trusted(layer) && held_.empty();
}

size_t LayerReplayCache::Unchanged(const StrokeSequence& first, uint64_t changes) const
{
    // A different change count, or a list now shorter than the checked part, makes the earlier
    // comparison worthless, so comparing restarts at 0.
    if (checked_.changes != changes || checked_.length > held_.size())
        return 0;
    // Appending to the first sequence moves what followed it in the second.
    if (first.size() != checked_.first && checked_.length > checked_.first)
        return 0;
    return checked_.length;
}

bool LayerReplayCache::Holds(const StrokeSequence& first, const StrokeSequence& second, size_t missing,
                             const QImage* layer, uint64_t changes) const
{
    const size_t total = first.size() + second.size();
    // The missing > total test comes first because the unsigned subtraction would wrap. With 3 and
    // 2 strokes and missing 1, held_ must have 4 entries.
    if (!Trusted(layer) || missing > total || held_.size() != total - missing)
        return false;
    // Each stroke of a long lesson compared at every stroke would make the
    // board slower the more it holds.
    for (size_t i = Unchanged(first, changes); i < held_.size(); ++i) {
        // Indexes run on from first into second: with 3 strokes in first, i = 4 means second[1].
        // Strokes are compared by pointer, so an equal copy does not match, nor is an edit inside
        // a stroke noticed here.
        const PaintStrokePtr& expected = i < first.size() ? first[i] : second[i - first.size()];
        if (held_[i] != expected)
            return false;
    }
    checked_ = {changes, held_.size(), first.size()};
    return true;
}

bool LayerReplayCache::IsPrefix(const StrokeSequence& prefix, const StrokeSequence& sequence)
{
    // The size test must come first, since std::equal would otherwise read past the end of the
    // shorter sequence.
    return prefix.size() <= sequence.size() && std::equal(prefix.begin(), prefix.end(), sequence.begin());
}

void LayerReplayCache::Keep(const QImage* layer)
{
    if (!Trusted(layer) || held_.empty())
        return;
    // The same strokes kept before: the newer picture replaces them.
    snapshots_.erase(std::remove_if(snapshots_.begin(), snapshots_.end(),
                                    [this](const Snapshot& kept) { return kept.strokes == held_; }),
                     snapshots_.end());
    snapshots_.push_front({held_, *layer});
    while (snapshots_.size() > kSnapshots)
        snapshots_.pop_back();
}

// Leaves held_ and layer_key_ alone, so the caller must report the layer's new content afterwards.
size_t LayerReplayCache::Restore(const StrokeSequence& sequence, QImage* layer)
{
    auto best = snapshots_.end();
    for (auto kept = snapshots_.begin(); kept != snapshots_.end(); ++kept) {
        if (kept->image.size() != layer->size() || kept->image.format() != layer->format() ||
            !IsPrefix(kept->strokes, sequence))
            continue;
        if (best == snapshots_.end() || kept->strokes.size() > best->strokes.size())
            best = kept;
    }
    if (best == snapshots_.end())
        return 0;
    // Shared until the next stroke is drawn on the layer.
    *layer = best->image;
    // Read before the rotate, after which best points at another snapshot. Restoring C from A B C
    // D gives C A B D, so D is still the next to be dropped.
    const size_t count = best->strokes.size();
    std::rotate(snapshots_.begin(), best, std::next(best));
    return count;
}

}  // namespace velqo
