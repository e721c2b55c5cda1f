// The strip under the whiteboard that shows the page on the board and moves
// to another: previous and next, at most seven numbered page buttons with
// "..." gaps, and a box for typing a page number. It holds no pages: the
// classroom window tells it count and current page and follows
// sigPageChanged.
#pragma once

#include "libuiparts/widget.h"

#include <QList>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velqo {

class PaginationBarWidget : public Widget {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 7;
    static constexpr int kBarHeight = 101;

    explicit PaginationBarWidget(QWidget* parent = nullptr);

    // count pages with current checked; a current page past the count shows
    // the last page, and a value below 1 blanks the bar (which then has no
    // page to move from).
    void SetPage(int count, int current);
    int GetBarHeight() const { return kBarHeight; }
    void SetPagesVisible(bool visible);
    // Rebuilds the bar with n page buttons (4 to 7: the page window needs a
    // first, a last and at least two between) and blanks it.
    void SetButtonCount(int n);

    int GetCurrentPage() const { return current_page_; }
    int GetPageCount() const { return page_count_; }
    const QList<QPushButton*>& GetPageButtons() const { return page_buttons_; }
    QPushButton* GetPreviousButton() const { return previous_button_; }
    QPushButton* GetNextButton() const { return next_button_; }
    QLabel* GetLeftGapLabel() const { return left_label_; }
    QLabel* GetRightGapLabel() const { return right_label_; }
    QLineEdit* GetPageEdit() const { return page_edit_; }
    QFrame* GetContentFrame() const { return content_frame_; }

signals:
    void sigPageChanged(int page);

public slots:
    void OnPageChanged();
    void OnLastPage();
    void OnNextPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBar();
    void ClearBar();
    void FillPageWindow();
    void ShowButton(int index, int number);
    void UpdateNavigation();
    void GoToTypedPage();
    QString ImagePath(const QString& name);

    int current_page_ = 0;
    int page_count_ = 0;
    int button_count_ = kButtonCount;
    QList<QPushButton*> page_buttons_;
    QButtonGroup* page_group_ = nullptr;
    QPushButton* previous_button_ = nullptr;
    QPushButton* next_button_ = nullptr;
    QLabel* left_label_ = nullptr;
    QLabel* right_label_ = nullptr;
    QLineEdit* page_edit_ = nullptr;
    QFrame* content_frame_ = nullptr;
};

}  // namespace velqo
