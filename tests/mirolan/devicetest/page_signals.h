#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace velqo::test {

// The signals a device-test page emitted, in order, as "name(arguments)".
class PageSignals : public QObject {
public:
    // Records signal of page, written with the arguments' texts.
    template <typename Page, typename... Args>
    void Watch(Page* page, void (Page::*signal)(Args...), const QString& name)
    {
        connect(page, signal, this, [this, name](Args... args) {
            QStringList texts{Text(args)...};
            lines_ << name + "(" + texts.join(",") + ")";
        });
    }
    QStringList Take()
    {
        QStringList taken = lines_;
        lines_.clear();
        return taken;
    }

private:
    static QString Text(bool value) { return value ? "true" : "false"; }
    static QString Text(const QString& value) { return "\"" + value + "\""; }
    QStringList lines_;
};

}  // namespace velqo::test
