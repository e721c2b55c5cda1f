/*
 * Keeps the order of sections and of the thumbnails in them, apart from the widgets that show
 * them. The manager holds two lists: sections_ gives the order that indexes refer to, while owned_
 * keeps each section alive. Adding writes to both, removing touches only the first.
 */
#include "libuiparts/thumbnail_section.h"

#include "libuiparts/thumbnail_item.h"

#include <algorithm>

namespace velqo {

Section::Section() = default;
Section::~Section() = default;
Section::Section(const Section&) = default;
Section& Section::operator=(const Section&) = default;

QString Section::GetName()
{
    return name_;
}

void Section::SetName(const QString& name)
{
    name_ = name;
}

QString Section::GetSectionId()
{
    return section_id_;
}

void Section::SetSectionId(const QString& id)
{
    section_id_ = id;
}

QWidget* Section::GetWidget()
{
    return widget_;
}

void Section::SetWidget(QWidget* widget)
{
    widget_ = widget;
}

void Section::AddSlide(ThumbnailItem* item)
{
    slides_.emplace_back(item);
}

// Drops only the pointer, not the widget. Later entries move down: after removing 1, the former 2
// is found at 1.
void Section::RemoveSlide(int index)
{
    if (index >= 0 && index < GetSlideSize())
        slides_.erase(slides_.begin() + index);
}

ThumbnailItem* Section::GetAt(int index)
{
    if (index < 0 || index >= GetSlideSize())
        return nullptr;
    // Also null when the thumbnail at a valid index has been destroyed, so callers must test the
    // result either way.
    return slides_[size_t(index)];
}

ThumbnailItem* Section::operator[](int index)
{
    return slides_[size_t(index)];
}

int Section::GetSlideSize()
{
    return int(slides_.size());
}

ToolBoxManager::ToolBoxManager() = default;
ToolBoxManager::~ToolBoxManager() = default;

// The copied sections point at the same thumbnails, whose own section pointers still lead to the
// originals.
ToolBoxManager::ToolBoxManager(const ToolBoxManager& other)
{
    for (Section* section : other.sections_)
        AddSection(new Section(*section));
}

ToolBoxManager& ToolBoxManager::operator=(const ToolBoxManager& other)
{
    if (this != &other) {
        // The copy is complete before anything changes here. After the swap it holds the old
        // sections, removed ones included, and deletes them at the end of the block.
        ToolBoxManager copy(other);
        sections_.swap(copy.sections_);
        owned_.swap(copy.owned_);
    }
    return *this;
}

void ToolBoxManager::AddSection(Section* section)
{
    if (!section)
        return;
    sections_.push_back(section);
    // A section may be listed again, for instance after its removal. A second unique_ptr to it
    // would delete it twice.
    const bool owned = std::any_of(owned_.begin(), owned_.end(),
                                   [section](const auto& kept) { return kept.get() == section; });
    if (!owned)
        owned_.emplace_back(section);
}

void ToolBoxManager::RemoveSection(int index)
{
    if (index >= 0 && index < GetSectionSize())
        sections_.erase(sections_.begin() + index);
}

Section* ToolBoxManager::GetAt(int index)
{
    if (index < 0 || index >= GetSectionSize())
        return nullptr;
    return sections_[size_t(index)];
}

Section* ToolBoxManager::operator[](int index)
{
    return sections_[size_t(index)];
}

int ToolBoxManager::GetSectionSize()
{
    return int(sections_.size());
}

}  // namespace velqo
