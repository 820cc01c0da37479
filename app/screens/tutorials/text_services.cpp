/*
 * Turns note text into a column of boxes, one per line, whose web addresses and room numbers can
 * be tapped. buildLines() splits the text and classifies the words, and buildTextSpans() wraps
 * each resulting line in a box holding a NotesLineView. That view lays the words out in a
 * QTextDocument and stores each link's kind and target in its anchor. A tap reads the anchor back
 * through linkAt() and passes the target to activate().
 */
#include "screens/tutorials/text_services.h"

#include "screens/rooms/search_screen.h"
#include "toolkit/fonts.h"
#include "toolkit/navigator.h"
#include "widgets/post_text.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace text_services {
namespace {
const QString kWeb = QStringLiteral("web:");
const QString kRoom = QStringLiteral("room:");
} // namespace

WordKind wordKind(const QString& word)
{
    if (word.startsWith(QLatin1String("http://")) || word.startsWith(QLatin1String("https://")))
        return WordKind::WebLink;
    static const QRegularExpression room(QStringLiteral("^[0-9]{13}$"));
    if (room.match(word).hasMatch())
        return WordKind::RoomLink;
    return WordKind::Plain;
}

// The first letter with a direction decides, and digits, spaces and punctuation before it are
// passed over. "12 سلام" is right to left, "ok سلام" is not, and a line of digits alone counts as
// left to right.
bool isRightToLeft(const QString& line)
{
    static const QRegularExpression rtl(QString::fromUtf8(
        "^[^A-Za-z\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u02B8\u0300-\u0590\u0800-\u1FFF\u2C00-\uFB1C\uFDFE-\uFE6F"
        "\uFEFD-\uFFFF]*[\u0591-\u07FF\uFB1D-\uFDFD\uFE70-\uFEFC]"));
    return rtl.match(line).hasMatch();
}

QList<LineBox> buildLines(const QString& text)
{
    QList<LineBox> out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        LineBox box;
        box.rightToLeft = isRightToLeft(line);
        // Each word carries one trailing space, so "a b" becomes "a " and "b ". An empty line
        // still yields one span holding a space, which keeps blank lines visible as boxes.
        for (const QString& word : line.split(QLatin1Char(' ')))
            box.spans << Span{word + QLatin1Char(' '), wordKind(word)};
        out << box;
    }
    return out;
}

} // namespace text_services

using namespace text_services;

NotesLineView::NotesLineView(LineBox line, QString uid, QWidget* parent)
    : QWidget(parent)
    , m_line(std::move(line))
    , m_uid(std::move(uid))
    , m_document(new QTextDocument(this))
{
    setObjectName(QStringLiteral("notesLine"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Wrapped text gets taller as it gets narrower, so the layout has to ask heightForWidth() for
    // the height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(toolkit::rubikFont(15));
    QTextCursor cursor(m_document);
    QTextBlockFormat block;
    block.setLayoutDirection(m_line.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Without AlignAbsolute Qt mirrors left and right in a right-to-left paragraph, and such lines
    // would end up at the wrong edge.
    block.setAlignment(Qt::AlignAbsolute | (m_line.rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    cursor.setBlockFormat(block);
    for (const Span& span : m_line.spans) {
        QTextCharFormat format;
        format.setFont(toolkit::rubikFont(15));
        if (span.kind == WordKind::Plain) {
            format.setForeground(Qt::white);
        } else {
            format.setForeground(QColor(0x21, 0x96, 0xF3));
            format.setFontUnderline(true);
            format.setAnchor(true);
            // The prefix records the kind for mouseReleaseEvent(), and chopped(1) drops the space
            // that buildLines() added, which must not become part of the target.
            format.setAnchorHref((span.kind == WordKind::WebLink ? kWeb : kRoom) + span.text.chopped(1));
        }
        cursor.insertText(span.text, format); // as text: markup shows as typed
    }
}

int NotesLineView::heightForWidth(int width) const
{
    // Changes the shared document although the method is const. The layout may ask about widths
    // other than the current one, so painting and hit testing set the real width again first. The
    // lower bound of 1 keeps the width positive, as -1 would turn wrapping off.
    m_document->setTextWidth(std::max(1, width));
    return int(std::ceil(m_document->size().height()));
}

QSize NotesLineView::sizeHint() const { return QSize(300, heightForWidth(width() > 0 ? width() : 300)); }
QSize NotesLineView::minimumSizeHint() const { return QSize(50, heightForWidth(width() > 0 ? width() : 300)); }

void NotesLineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_document->setTextWidth(width());
    m_document->drawContents(&painter);
}

QString NotesLineView::linkAt(QPointF pos) const
{
    // The document must be wrapped as it was painted, or the position would hit a different word.
    m_document->setTextWidth(width());
    return m_document->documentLayout()->anchorAt(pos);
}

void NotesLineView::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(linkAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void NotesLineView::mousePressEvent(QMouseEvent* event) { m_pressed = linkAt(event->position()); }

void NotesLineView::mouseReleaseEvent(QMouseEvent* event)
{
    const QString link = linkAt(event->position());
    // Press and release have to meet the same target; sliding off a link before letting go cancels
    // the tap.
    const bool same = !link.isEmpty() && link == m_pressed;
    m_pressed.clear();
    if (!same)
        return;
    if (link.startsWith(kWeb))
        activate(link.mid(kWeb.size()), WordKind::WebLink);
    else if (link.startsWith(kRoom))
        activate(link.mid(kRoom.size()), WordKind::RoomLink);
}

void NotesLineView::activate(const QString& word, WordKind kind)
{
    if (kind == WordKind::WebLink)
        post_text::openWebLink(word); // http(s) with a host only; logs "Can not launch url" otherwise
    else if (kind == WordKind::RoomLink)
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->push(new SearchScreen2(m_uid, QStringLiteral("DZ"), word));
}

// The returned column has no parent, so the caller has to place it in a layout or delete it. Empty
// text still gives one empty box, because splitting it yields one empty line.
QWidget* TextServices::buildTextSpans(const QString& text, const QString& uid)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("notes"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const LineBox& line : buildLines(text)) {
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("notesBox"));
        box->setStyleSheet(QStringLiteral("#notesBox { background: #1E1E1E; border-radius: 8px; }"));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->addWidget(new NotesLineView(line, uid));
        layout->addWidget(box);
    }
    return column;
}
