#pragma once

#include "libuiparts/thumbnail_section.h"

#include <QPixmap>
#include <QPointer>
#include <QToolBox>

#include <memory>
#include <vector>

class QSignalMapper;

namespace velqo {

class ThumbnailItem;

// A vertical list of collapsible sections, each a column of numbered page
// thumbnails. A click selects one thumbnail over all sections and
// announces it. Thumbnails belong to their pages (Qt's parent chain); the
// lists here only point at them.
class ThumbnailPreview : public QToolBox {
    Q_OBJECT
public:
    explicit ThumbnailPreview(QWidget* parent = nullptr);
    ~ThumbnailPreview() override;

    // Returns the index of the new page.
    virtual int AddSection(const QString& name, const QString& id);
    // Hides the page; its section and thumbnails live on, so the click
    // numbers of all thumbnails stay valid.
    virtual void RemoveSection(int index);
    virtual void AddSlide(int section, const QPixmap& image);
    // A hook for subclasses.
    virtual void RemoveSlide(int section, int index);
    virtual void SetSlideImage(int section, int index, const QPixmap& image);
    virtual int GetCurrentSectionIndex();
    // Shows the section and marks the thumbnail selected; others keep
    // their state.
    virtual void SetCheckSelected(int section, int index);
    // Unmarks every thumbnail of the current section.
    virtual void SetUncheckSelected();

    ToolBoxManager* GetToolBoxManager();

signals:
    void SigTurnPage(ThumbnailItem* item);

public slots:
    // current_page: the clicked thumbnail's place among all thumbnails.
    void OnTurnPage(int current_page);
    void OnSigTurnPage(ThumbnailItem* item);

protected:
    void InitWindow();

private:
    QSignalMapper* mapper_ = nullptr;
    int next_number_ = 0;
    std::vector<QPointer<ThumbnailItem>> thumbnails_;
    std::unique_ptr<ToolBoxManager> sections_;
};

}  // namespace velqo
