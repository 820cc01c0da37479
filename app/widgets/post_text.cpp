/*
 * Shows a post's text with clickable words. buildParagraphs splits the text into lines and words
 * and classifies each word; fill turns the result into a QTextDocument whose links carry their
 * kind in the anchor. Painting, measuring and hit-testing share that document, so each sets the
 * text width it needs first. A press and release on the same link leads to activate, which opens
 * the target and emits linkActivated.
 */
#include "widgets/post_text.h"

#include "common/log.h"
#include "routes.h"
#include "toolkit/fonts.h"
#include "utils/url_launcher.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace post_text {
namespace {

// Both prefixes must stay two characters long, since mouseReleaseEvent strips them with mid(2).
const QString kWebPrefix = QStringLiteral("w:");
const QString kRoomPrefix = QStringLiteral("r:");

bool isRoomNumber(const QString& word)
{
    if (word.size() != 13)
        return false;
    // Compares with ASCII digits because QChar::isDigit would also accept digits of other scripts.
    for (QChar c : word)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

WordKind wordKind(const QString& word, Variant variant)
{
    if (word.startsWith(QLatin1String("http://")) || word.startsWith(QLatin1String("https://")))
        return WordKind::WebLink;
    // In the FeedList variant a room number stays plain text.
    if (variant != Variant::FeedList && isRoomNumber(word))
        return WordKind::RoomLink;
    return WordKind::Plain;
}

bool isRightToLeft(const QString& line)
{
    // One character from these Hebrew, Arabic and related ranges is enough, wherever it stands, so
    // a Latin line with a single Hebrew word runs right to left.
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if ((u >= 0x0591 && u <= 0x07FF) || (u >= 0xFB1D && u <= 0xFDFD) || (u >= 0xFE70 && u <= 0xFEFC))
            return true;
    }
    return false;
}

QList<Paragraph> buildParagraphs(const QString& text, Variant variant)
{
    QList<Paragraph> paragraphs;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        Paragraph p;
        p.rightToLeft = isRightToLeft(line);
        // Empty parts are kept, so repeated spaces survive: "a  b" gives "a ", " " and "b ". Each
        // piece ends in exactly one space, which fill relies on when it cuts the link word.
        for (const QString& word : line.split(QLatin1Char(' ')))
            p.pieces.append(Piece{word + QLatin1Char(' '), wordKind(word, variant)});
        paragraphs.append(p);
    }
    return paragraphs;
}

bool isOpenableWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool openWebLink(const QString& word)
{
    // Strict parsing makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl url(word, QUrl::StrictMode);
    if (!isOpenableWebLink(url) || !url_launcher::launch(url)) {
        velnor::logLine(QStringLiteral("Can not launch url"));
        return false;
    }
    return true;
}

PostTextView::PostTextView(QString text, QColor plainColor, Variant variant, QString uid, QString countryCode,
                           QWidget* parent)
    : QWidget(parent)
    , m_paragraphs(buildParagraphs(text, variant))
    , m_variant(variant)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_document(new QTextDocument(this))
{
    setObjectName(QStringLiteral("postText"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts to ask heightForWidth, as narrower text wraps into more lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    fill(plainColor);
}

void PostTextView::fill(const QColor& plainColor)
{
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(toolkit::rubikFont(15));
    QTextCursor cursor(m_document);
    bool first = true;
    for (const Paragraph& p : std::as_const(m_paragraphs)) {
        QTextBlockFormat block;
        block.setLayoutDirection(p.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Without AlignAbsolute Qt mirrors left and right in a right-to-left block, and AlignRight
        // would put the text on the left.
        block.setAlignment(Qt::AlignAbsolute | (p.rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        if (m_variant == Variant::FeedList)
            block.setBottomMargin(8);
        // A new document already holds one empty block; inserting another for the first paragraph
        // would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        for (const Piece& piece : p.pieces) {
            QTextCharFormat format;
            format.setFont(toolkit::rubikFont(15));
            format.setForeground(plainColor);
            if (piece.kind == WordKind::Plain) {
                // Inserted as text: markup in it is shown as typed.
                cursor.insertText(piece.text, format);
                continue;
            }
            // The link covers its word only: the space after it is plain, so
            // the underline stops at the word's end.
            const QString word = piece.text.chopped(1);
            QTextCharFormat link = format;
            link.setForeground(QColor(0x21, 0x96, 0xF3));
            link.setFontUnderline(true);
            link.setAnchor(true);
            link.setAnchorHref((piece.kind == WordKind::WebLink ? kWebPrefix : kRoomPrefix) + word);
            cursor.insertText(word, link);
            cursor.insertText(piece.text.right(1), format);
        }
    }
}

QString PostTextView::linkAt(QPointF pos) const
{
    // heightForWidth may have left the document wrapped for another width, and the hit test would
    // then find the wrong word.
    m_document->setTextWidth(width());
    const QString href = m_document->documentLayout()->anchorAt(pos);
    return href;
}

void PostTextView::activate(const QString& word, WordKind kind)
{
    if (kind == WordKind::WebLink) {
        openWebLink(word);
    } else if (kind == WordKind::RoomLink && m_variant == Variant::Card) {
        routes::openRoomSearch(this, m_uid, m_countryCode, word);
    }
    // Emitted for both link kinds and in each variant, even when nothing was opened.
    Q_EMIT linkActivated(word, kind);
}

int PostTextView::heightForWidth(int width) const
{
    m_document->setTextWidth(std::max(1, width));
    // Rounded up so that a fraction of a pixel does not cut the last line: 67.5 becomes 68.
    return int(std::ceil(m_document->size().height()));
}

QSize PostTextView::sizeHint() const
{
    // Before the widget has a width, 300 stands in to give a usable height.
    const int w = width() > 0 ? width() : 300;
    return QSize(w, heightForWidth(w));
}

QSize PostTextView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void PostTextView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_document->setTextWidth(width());
}

void PostTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_document->setTextWidth(width());
    m_document->drawContents(&painter, rect());
}

void PostTextView::mouseMoveEvent(QMouseEvent* event)
{
    // Runs without a button held, thanks to the mouse tracking set in the constructor.
    setCursor(linkAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void PostTextView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a link is kept; other presses are ignored so that they reach the parent
    // widget.
    m_pressedLink = event->button() == Qt::LeftButton ? linkAt(event->position()) : QString();
    if (m_pressedLink.isEmpty())
        event->ignore();
}

void PostTextView::mouseReleaseEvent(QMouseEvent* event)
{
    // Clears the stored link at once, so one press activates at most one time.
    const QString pressed = std::exchange(m_pressedLink, QString());
    // Targets are compared, not positions: dragging off the link before letting go cancels the
    // click.
    if (pressed.isEmpty() || linkAt(event->position()) != pressed) {
        event->ignore();
        return;
    }
    const WordKind kind = pressed.startsWith(kWebPrefix) ? WordKind::WebLink : WordKind::RoomLink;
    // For "r:1234567890123" this passes on the 13 digits as a RoomLink.
    activate(pressed.mid(2), kind);
}

} // namespace post_text
