#pragma once
// Small pieces the room screens share: a one-line label that cuts its text
// with an ellipsis, the round room avatar, the bottom sheet frame, and the
// one-line message that still finds a page after its widget has gone.
#include "models/study_room.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// One line of plain text, cut with "…" when it does not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

// The room's circle: its colour (FF5722 without a valid one) with the title's
// first letter, or the room's picture when it has one.
class RoomAvatar : public QWidget {
    Q_OBJECT
public:
    RoomAvatar(const StudyRoom& room, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    QString letter() const { return m_letter; }
    bool showsPicture() const { return m_picture != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QString m_letter;
    QWidget* m_picture = nullptr;
};

// The colour of an `avatarColor` text of six hexadecimal digits, else FF5722.
QColor roomAvatarColor(const std::optional<QString>& avatarColor);

// A sheet of choices shown over the page (an overlay of the navigator): a grab
// handle, then the rows added to it.
class RoomSheet : public QWidget {
    Q_OBJECT
public:
    explicit RoomSheet(bool rightToLeft, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }
    // Shows it over the page holding `context`.
    void showOver(QWidget* context);
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
};

// A row of a sheet: an icon-like mark and a text; clicked() when pressed.
QWidget* makeSheetEntry(const QString& objectName, const QString& text, QObject* receiver,
                        std::function<void()> onPressed, QWidget* parent = nullptr);

// The one-line message at the bottom of the page of `context`, or of the
// main page when that widget has gone meanwhile.
void roomSnack(const QPointer<QWidget>& context, const QString& text);
