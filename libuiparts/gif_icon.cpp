/*
 * Ties a label's movie to the label's visibility through an event filter. ShowGifIcon creates or
 * re-targets the movie, then hands it to PlayWhileVisible, which installs the filter and sets the
 * initial running state.
 */
#include "libuiparts/gif_icon.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>

namespace velqo {

namespace {

// Runs a label's movie only while the label can be seen: a hidden loading
// picture would otherwise decode and time its frames for nothing.
class MovieWhileVisible : public QObject {
public:
    static constexpr char kName[] = "movie-while-visible";

    explicit MovieWhileVisible(QLabel* label) : QObject(label)
    {
        setObjectName(QLatin1String(kName));
        label->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = static_cast<QLabel*>(watched);
        // Asked of the label at each event, so one filter also serves a movie set later.
        if (QMovie* movie = label->movie()) {
            if (event->type() == QEvent::Show)
                movie->start();
            else if (event->type() == QEvent::Hide)
                movie->stop();
        }
        // False lets the label go on to handle the event itself.
        return false;
    }
};

}  // namespace

void PlayWhileVisible(QLabel* label, QMovie* movie)
{
    label->setMovie(movie);
    // The filter is found by its object name, which keeps repeated calls from stacking filters on
    // one label.
    if (!label->findChild<QObject*>(QLatin1String(MovieWhileVisible::kName), Qt::FindDirectChildrenOnly))
        new MovieWhileVisible(label);
    if (label->isVisible())
        movie->start();
    else
        movie->stop();
}

void ShowGifIcon(QLabel* label, QMovie*& movie, const QString& path)
{
    if (!movie) {
        movie = new QMovie(path);
        movie->setScaledSize(label->size());
    } else if (!path.isEmpty() && movie->fileName() != path) {
        // The scaled size is taken from the label only here and at creation; a call with the same
        // path keeps it.
        movie->stop();
        movie->setFileName(path);
        movie->setScaledSize(label->size());
    }
    if (path.isEmpty()) {
        label->hide();
        // Stopped explicitly, as a first call with an empty path has no filter on the label yet.
        movie->stop();
        return;
    }
    label->show();
    PlayWhileVisible(label, movie);
}

}  // namespace velqo
