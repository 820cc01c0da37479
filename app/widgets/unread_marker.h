#pragma once
// The red dot at the top-right corner of a bell button, 10 pixels across,
// shown while the user has an unread notification. It asks again each time
// the button is shown (the page opened, or uncovered when a page above it
// closes), so reading the notifications takes the dot away.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAbstractButton;

class UnreadMarker : public QWidget {
public:
    // A child of `button`; `uid` is the user whose notifications count.
    UnreadMarker(QAbstractButton* button, QString uid);

    // Asks whether something is unread and shows or hides the dot.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    static QCoro::Task<> check(QPointer<UnreadMarker> marker, QString uid, int generation);
    void place();

    QString m_uid;
    int m_generation = 0;
};
