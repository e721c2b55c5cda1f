#pragma once

class QLabel;
class QMovie;
class QString;

namespace velqo {

// Plays the GIF at path in label, creating movie (owned by the caller, no
// parent) on first use. A later path replaces the earlier picture, an empty
// path hides the label and stops the movie.
void ShowGifIcon(QLabel* label, QMovie*& movie, const QString& path);

}  // namespace velqo
