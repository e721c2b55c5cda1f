#pragma once

class QLabel;
class QMovie;
class QString;

namespace velqo {

// Plays the GIF at path in label, creating movie (owned by the caller, no
// parent) on first use. A later path replaces the earlier picture, an empty
// path hides the label and stops the movie. The movie runs only while the
// label is visible.
void ShowGifIcon(QLabel* label, QMovie*& movie, const QString& path);

// Puts movie into label and runs it only while the label can be seen: a
// hidden animation would otherwise decode and time its frames for nothing.
void PlayWhileVisible(QLabel* label, QMovie* movie);

}  // namespace velqo
