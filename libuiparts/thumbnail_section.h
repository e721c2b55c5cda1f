#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace velqo {

class ThumbnailItem;

// One section of a thumbnail preview: its title, id and thumbnails in page
// order. The thumbnails belong to their page widget; the section only
// points at them, so copies are harmless and a thumbnail destroyed
// elsewhere reads as null.
class Section {
public:
    Section();
    ~Section();
    Section(const Section&);
    Section& operator=(const Section&);

    QString GetName();
    void SetName(const QString& name);
    QString GetSectionId();
    void SetSectionId(const QString& id);
    QWidget* GetWidget();
    void SetWidget(QWidget* widget);

    void AddSlide(ThumbnailItem* item);
    // An index outside the list is ignored.
    void RemoveSlide(int index);
    // Null for an index outside the list.
    ThumbnailItem* GetAt(int index);
    // The index must lie inside the list.
    ThumbnailItem* operator[](int index);
    int GetSlideSize();

private:
    QString name_;
    QString section_id_;
    QWidget* widget_ = nullptr;
    std::vector<QPointer<ThumbnailItem>> slides_;
};

// The sections of a preview in the order of its pages. The manager owns
// every section it is given: a removed section leaves the list but lives
// on until the manager goes, because its thumbnails still point at it.
// A copy gets copies of the listed sections.
class ToolBoxManager {
public:
    ToolBoxManager();
    ~ToolBoxManager();
    ToolBoxManager(const ToolBoxManager& other);
    ToolBoxManager& operator=(const ToolBoxManager& other);

    void AddSection(Section* section);
    // An index outside the list is ignored.
    void RemoveSection(int index);
    // Null for an index outside the list.
    Section* GetAt(int index);
    // The index must lie inside the list.
    Section* operator[](int index);
    int GetSectionSize();

private:
    std::vector<Section*> sections_;
    std::vector<std::unique_ptr<Section>> owned_;
};

}  // namespace velqo
