#include "libuiparts/gif_icon.h"

#include <QLabel>
#include <QMovie>

namespace velqo {

void ShowGifIcon(QLabel* label, QMovie*& movie, const QString& path)
{
    if (!movie) {
        movie = new QMovie(path);
        movie->setScaledSize(label->size());
    } else if (!path.isEmpty() && movie->fileName() != path) {
        movie->stop();
        movie->setFileName(path);
        movie->setScaledSize(label->size());
    }
    if (path.isEmpty()) {
        label->hide();
        movie->stop();
        return;
    }
    label->setMovie(movie);
    label->show();
    movie->start();
}

}  // namespace velqo
