#pragma once
// The program's top-level window: its title, size and minimum size, in logical
// pixels. The window is the one that holds the engine's view.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class QWidget;

class WindowManagerService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "window_manager";

    explicit WindowManagerService(QWidget* view, QObject* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    QSize size() const;
    void setSize(const QSize& size);
    QSize minimumSize() const;
    void setMinimumSize(const QSize& size);

private:
    QWidget* window() const;

    QPointer<QWidget> view_;
};
