/*
 * Turns clicks on thumbnails in several sections into one selection and one signal. AddSlide gives
 * each thumbnail a running number, the signal mapper hands that number to OnTurnPage on a click,
 * and OnTurnPage marks the thumbnail and emits SigTurnPage. Tool box pages and the sections in the
 * manager are added and removed together, so one index serves both.
 */
#include "libuiparts/thumbnail_preview.h"

#include "libuiparts/thumbnail_item.h"

#include <QGroupBox>
#include <QIcon>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace velqo {

ThumbnailPreview::ThumbnailPreview(QWidget* parent)
    : QToolBox(parent), sections_(std::make_unique<ToolBoxManager>())
{
    // Registered under the unqualified name because the signal's signature spells it that way;
    // queued connections look the type up by that name.
    qRegisterMetaType<ThumbnailItem*>("ThumbnailItem*");
    InitWindow();
    mapper_ = new QSignalMapper(this);
    connect(mapper_, &QSignalMapper::mappedInt, this, &ThumbnailPreview::OnTurnPage);
    connect(this, &ThumbnailPreview::SigTurnPage, this, &ThumbnailPreview::OnSigTurnPage);
}

// The pages, and the thumbnails on them, go with the tool box; the
// sections go with their manager.
ThumbnailPreview::~ThumbnailPreview() = default;

void ThumbnailPreview::InitWindow()
{
    QFont font(QStringLiteral("Microsoft Yahei"));
    font.setPointSize(11);
    setFont(font);
}

int ThumbnailPreview::AddSection(const QString& name, const QString& id)
{
    auto* page = new QGroupBox();
    page->setStyleSheet(QStringLiteral("QGroupBox {background-color: rgb(224, 224, 224)}"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setAlignment(Qt::AlignHCenter);

    auto* section = new Section();
    section->SetName(name);
    section->SetSectionId(id);
    // Listed before the page exists, so the page's announcement finds it.
    sections_->AddSection(section);
    // An index of -1 appends, which gives the page the same place as the section just added to the
    // end of the list.
    return insertItem(-1, page, QIcon(), name);
}

void ThumbnailPreview::RemoveSection(int index)
{
    if (!sections_->GetAt(index))
        return;
    sections_->RemoveSection(index);
    // removeItem takes the page out of the box without deleting it, so the thumbnails on it stay
    // alive.
    removeItem(index);
}

void ThumbnailPreview::AddSlide(int section, const QPixmap& image)
{
    QWidget* page = widget(section);
    if (!page || !page->layout())
        return;
    auto* item = new ThumbnailItem();
    item->setFixedSize(120, 85);
    item->setIcon(QIcon(image));
    item->setIconSize(QSize(120, 75));
    item->setAutoRaise(true);
    // Read before the thumbnail joins the layout: with three already there, the new one becomes
    // number 4.
    item->SetNumber(page->layout()->count() + 1);

    thumbnails_.emplace_back(item);
    // The thumbnail was created without a parent; adding it to the layout makes the page its
    // owner.
    page->layout()->addWidget(item);
    connect(item, &ThumbnailItem::clicked, mapper_, qOverload<>(&QSignalMapper::map));
    // The mapping must equal the thumbnail's index in thumbnails_, so both grow together and
    // entries are never erased. With two thumbnails in the first section, the first one of the
    // second section shows number 1 but maps to 2.
    mapper_->setMapping(item, next_number_++);

    Section* owner = sections_->GetAt(section);
    item->SetSection(owner);
    if (owner)
        owner->AddSlide(item);
}

void ThumbnailPreview::RemoveSlide(int, int) {}

void ThumbnailPreview::SetSlideImage(int section, int index, const QPixmap& image)
{
    Section* owner = sections_->GetAt(section);
    ThumbnailItem* item = owner ? owner->GetAt(index) : nullptr;
    if (item)
        item->setIcon(QIcon(image));
}

int ThumbnailPreview::GetCurrentSectionIndex()
{
    return currentIndex();
}

void ThumbnailPreview::SetCheckSelected(int section, int index)
{
    Section* owner = sections_->GetAt(section);
    if (!owner)
        return;
    // An unknown section has already returned, leaving the open page as it was. An unknown index
    // still opens the section but marks nothing.
    setCurrentIndex(section);
    if (ThumbnailItem* item = owner->GetAt(index))
        item->setMousePress(true);
}

void ThumbnailPreview::SetUncheckSelected()
{
    // With no page open currentIndex() is -1, for which GetAt gives null.
    Section* current = sections_->GetAt(currentIndex());
    if (!current)
        return;
    for (int i = 0; i < current->GetSlideSize(); ++i)
        if (ThumbnailItem* item = current->GetAt(i))
            item->setMousePress(false);
}

ToolBoxManager* ThumbnailPreview::GetToolBoxManager()
{
    return sections_.get();
}

void ThumbnailPreview::OnTurnPage(int current_page)
{
    // Checked before the loop, so a number without a living thumbnail leaves the present selection
    // untouched.
    if (current_page < 0 || current_page >= int(thumbnails_.size()) || !thumbnails_[size_t(current_page)])
        return;
    // By index: a receiver of the page turn may add thumbnails.
    for (size_t i = 0; i < thumbnails_.size(); ++i) {
        ThumbnailItem* item = thumbnails_[i];
        if (!item)
            continue;
        const bool clicked = int(i) == current_page;
        // Marked before the signal goes out, so receivers see it selected. A directly connected
        // receiver runs before the later thumbnails are unmarked.
        item->setMousePress(clicked);
        if (clicked)
            emit SigTurnPage(item);
    }
}

void ThumbnailPreview::OnSigTurnPage(ThumbnailItem*) {}

}  // namespace velqo
