#pragma once
// Post and ad texts as display paragraphs: one paragraph per line, set right to
// left or left to right by the line's own characters; words that are web
// addresses become links to the system's browser, and words of exactly 13
// digits links to the study room of that number.
//
// The text stays text: pieces are laid out with character formats, never read
// as markup, so "<b>x</b>" shows as typed.
#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QTextDocument;

namespace post_text {

// Where a text is shown; each place treats room numbers its own way.
enum class Variant {
    Card,       // post card: room numbers open the room lookup page
    FeedList,   // texts the Algerian feed list draws itself: room numbers are plain, 8 px after each paragraph
    SquareAd,   // square ad: room numbers look like links and do nothing
};

enum class WordKind { Plain, WebLink, RoomLink };

struct Piece {
    QString text;   // the word followed by one space
    WordKind kind = WordKind::Plain;
    bool operator==(const Piece&) const = default;
};

struct Paragraph {
    QList<Piece> pieces;
    bool rightToLeft = false;
    bool operator==(const Paragraph&) const = default;
};

// The kind of one word (room numbers as the variant treats them).
WordKind wordKind(const QString& word, Variant variant);
// Whether a line holds any right-to-left character.
bool isRightToLeft(const QString& line);
// The paragraphs of `text`.
QList<Paragraph> buildParagraphs(const QString& text, Variant variant);

// Whether `url` may go to the system's handler: http or https with a host.
bool isOpenableWebLink(const QUrl& url);
// Opens a web link's word with the system's handler; false (and the line "Can
// not launch url" in the log) when the address is refused or not opened.
bool openWebLink(const QString& word);

// The paragraphs drawn in a widget, wrapping to its width.
class PostTextView : public QWidget {
    Q_OBJECT
public:
    // `uid` and `countryCode` go to the room lookup page a room link opens.
    PostTextView(QString text, QColor plainColor, Variant variant, QString uid = {}, QString countryCode = {},
                 QWidget* parent = nullptr);

    QList<Paragraph> paragraphs() const { return m_paragraphs; }
    const QTextDocument* document() const { return m_document; }
    // What a click at `pos` (widget coordinates) would open: the word, or empty.
    QString linkAt(QPointF pos) const;
    // Acts as a click on `word` of `kind` does.
    void activate(const QString& word, WordKind kind);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A link was clicked (after it was acted on).
    void linkActivated(const QString& word, post_text::WordKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fill(const QColor& plainColor);

    QList<Paragraph> m_paragraphs;
    Variant m_variant;
    QString m_uid;
    QString m_countryCode;
    QTextDocument* m_document;
    QString m_pressedLink;
};

} // namespace post_text
