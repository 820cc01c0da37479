#pragma once
// A course's notes as display lines: one dark box per line of the text, set
// right to left when the line's first character of a strong direction is of a
// right-to-left script. Words beginning "http://" or "https://" open in the
// browser; words of exactly 13 digits open the room lookup of that number.
// The text stays text: words are laid out with character formats, never read
// as markup.
#include <QList>
#include <QString>
#include <QWidget>

class QTextDocument;

namespace text_services {

enum class WordKind { Plain, WebLink, RoomLink };

struct Span {
    QString text; // the word and one blank
    WordKind kind = WordKind::Plain;
    bool operator==(const Span&) const = default;
};

struct LineBox {
    QList<Span> spans;
    bool rightToLeft = false;
    bool operator==(const LineBox&) const = default;
};

WordKind wordKind(const QString& word);
// Whether the first character of a strong direction in `line` is right to left.
bool isRightToLeft(const QString& line);
QList<LineBox> buildLines(const QString& text);

} // namespace text_services

// One line box drawn: its spans wrapped to the width; links act on a click.
class NotesLineView : public QWidget {
    Q_OBJECT
public:
    NotesLineView(text_services::LineBox line, QString uid, QWidget* parent = nullptr);
    const text_services::LineBox& line() const { return m_line; }
    // What a click at `pos` would open ("web:" or "room:" and the word), or empty.
    QString linkAt(QPointF pos) const;
    // Acts as a click on the word of `kind` does.
    void activate(const QString& word, text_services::WordKind kind);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    text_services::LineBox m_line;
    QString m_uid;
    QTextDocument* m_document;
    QString m_pressed;
};

class TextServices {
public:
    // The boxes of `text`, one under another, in one widget. `uid` goes to
    // the room lookup a room number opens.
    static QWidget* buildTextSpans(const QString& text, const QString& uid);
};
