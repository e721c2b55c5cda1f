// The tab strip above the whiteboard: one tab per blank whiteboard that is
// open (at most as many as the board registry allows), a create button, and
// a close button shown while the pointer is over a tab. Tabs are known by
// their id (0, 1, 2, ...) only.
#pragma once

#include "libuiparts/widget.h"

#include <QList>

#include <functional>
#include <vector>

class QButtonGroup;
class QPushButton;

namespace velqo {

// What the bar asks of the registry of open boards. The registry lives in
// the classroom core; the classroom window hands its two counts in here.
struct BoardCounts {
    // The most boards (whiteboards and coursewares) open at once.
    std::function<int()> max_boards;
    // Boards open now, whiteboards and coursewares together.
    std::function<int()> open_count;
};

class WhiteBoardBarWidget : public Widget {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxBoards = 3;
    static constexpr int kTabHeight = 40;

    // Without max_boards the bar has three tabs; without open_count only the
    // bar's own visible tabs count as open.
    explicit WhiteBoardBarWidget(QWidget* parent = nullptr, BoardCounts counts = {});

    // n tabs (none for a negative n), of which only tab 0 shows, checked.
    void SetBoardCount(int n);
    // Shows exactly the tabs of ids and checks tab checked. Ids that name no
    // tab are skipped; with no ids or a checked id that names no tab, no tab
    // shows.
    void ShowBoards(const std::vector<int>& ids, int checked);
    int GetVisibleBoardCount() const;
    int GetBarHeight() const { return kTabHeight; }
    void ClearChecked();
    void CloseBoard(int id);

    int GetBoardCount() const { return tabs_.size(); }
    // The checked tab's id, -1 when none.
    int GetCheckedBoard() const;
    bool IsBoardVisible(int id) const;
    QPushButton* GetTab(int id) const;
    QPushButton* GetCloseButton(int id) const;
    QPushButton* GetCreateButton() const { return create_button_; }

signals:
    void SigIndexChanged(int id, bool by_user);
    void SigIndexClose(int id);
    void SigCreateBoard(int id);
    void SigCreateBoardLimite();

public slots:
    void OnWhiteBoardChanged(int index);
    void OnCreateWhiteBoard();
    void OnCloseWhiteBoard(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBar();
    QPushButton* MakeButton(QWidget* parent, int width, QPushButton** close);
    QString ImagePath(const QString& name);
    int OpenCount() const;
    bool IsTabId(int id) const { return id >= 0 && id < tabs_.size(); }

    BoardCounts counts_;
    QList<QPushButton*> tabs_;
    QList<QPushButton*> close_buttons_;
    QButtonGroup* tab_group_ = nullptr;
    QButtonGroup* close_group_ = nullptr;
    QPushButton* create_button_ = nullptr;
    QWidget* frame_ = nullptr;
};

}  // namespace velqo
