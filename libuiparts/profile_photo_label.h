#pragma once

#include <QLabel>

#include <memory>

namespace velqo {

// Shows the photo set with setPixmap through a round window: the frame
// picture covers everything outside the inscribed circle.
class ProfilePhotoLabel : public QLabel {
    Q_OBJECT
public:
    explicit ProfilePhotoLabel(QWidget* parent = nullptr);
    ~ProfilePhotoLabel() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QPixmap> frame_;
};

}  // namespace velqo
