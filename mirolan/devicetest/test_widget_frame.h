#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace velqo {

// Base of the wizard pages that test the computer rather than a device (the
// network and computer pages): a checking page shown while a test runs, a
// result page, the folder of the page's images and the last verdict. The
// derived page fills the two inner pages and stacks them itself.
class TestWidgetFrame : public QWidget {
    Q_OBJECT
public:
    explicit TestWidgetFrame(QWidget* parent = nullptr);
    ~TestWidgetFrame() override;

    // The verdict last emitted through SigTestResult; false before any.
    bool IsTestOk() const { return test_ok_; }

    QString GetSkinDirPath() const { return skin_dir_; }
    void SetSkinDirPath(const QString& path);

    QFrame* GetCheckingPage() const { return checking_page_; }
    QFrame* GetResultPage() const { return result_page_; }

signals:
    void SigTestResult(bool test_ok, QString info);

protected:
    virtual void InitCheckingPage() = 0;
    virtual void InitResultPage() = 0;

    // Deletes every child object of page, layouts included, so a variant
    // can fill it again with builders of its own.
    static void ClearPage(QFrame* page);

    static const QString& InnerPageStyle();

private:
    void SetTestOk(bool test_ok);

    bool test_ok_ = false;
    // Without a parent until the derived page stacks them; guarded, since a
    // stack that holds them may go first.
    QPointer<QFrame> checking_page_;
    QPointer<QFrame> result_page_;
    QString skin_dir_;
};

}  // namespace velqo
