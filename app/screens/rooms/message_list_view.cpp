/*
 * Shows a chat as one scrolling column of bubbles and builds a bubble's labels and picture only
 * while it is near the visible part. A page from setMessages is merged by message id into
 * m_bubbles, while m_order keeps the ids in layout order. Until it is built, a bubble reports an
 * estimated or remembered height, so the scroll range stays roughly right. Building and releasing
 * change heights, and the two scroll bar handlers answer by returning to the bottom or to the
 * anchor bubble. Text passes through splitLinks on its way into a label, and a clicked link goes
 * through linkTarget before openLink.
 */
#include "screens/rooms/message_list_view.h"

#include "toolkit/network_image.h"
#include "utils/url_launcher.h"
#include "toolkit/theme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Walks the matches in order and copies the text between them, so the parts joined together give
// the input back. With 10 characters and a match from 4 to 9, the parts are 0 to 4 plain, 4 to 9
// link and 9 to 10 plain. Empty text gives an empty list. A match runs to the next whitespace, so
// punctuation right after an address belongs to the link.
QList<TextPart> splitLinks(const QString& text)
{
    static const QRegularExpression link(QStringLiteral("((https?:\\/\\/|www\\.)[^\\s]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<TextPart> parts;
    qsizetype at = 0;
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > at)
            parts.append({text.mid(at, m.capturedStart() - at), false});
        parts.append({m.captured(0), true});
        at = m.capturedEnd();
    }
    if (at < text.size())
        parts.append({text.mid(at), false});
    return parts;
}

std::optional<QUrl> linkTarget(const QString& matched)
{
    const QString address = matched.startsWith(QLatin1String("http"), Qt::CaseInsensitive)
                                ? matched
                                : QStringLiteral("https://") + matched;
    // Strict parsing makes a malformed address invalid instead of repairing it, and the check
    // below then returns nothing. The scheme is tested as well, because text that merely begins
    // with "http" gets no prefix above.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void openLink(const QUrl& url)
{
    if (url_launcher::canLaunch(url))
        url_launcher::launch(url);
}

namespace {

const QColor kOwnBubble(0x21, 0x96, 0xF3);
const QColor kOtherBubble(0xE6, 0xE6, 0xE6);

} // namespace

RoundedBox::RoundedBox(QColor fill, int radius, QWidget* parent) : QWidget(parent), m_fill(fill), m_radius(radius) {}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(rect(), m_radius, m_radius);
}

namespace {

// Plain text format is set because a QLabel by default guesses whether its text is markup. Sender
// names and quoted messages come from users and must appear literally.
QLabel* plain(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Makes no child widgets besides the timer object; build() does that later. The single-shot timer
// turns a press held for 500 ms into longPressed, and it outlives release() because it belongs to
// the bubble and not to the card.
MessageBubble::MessageBubble(Message message, bool own, QString countryCode, QWidget* parent)
    : QWidget(parent)
    , m_message(std::move(message))
    , m_own(own)
    , m_countryCode(std::move(countryCode))
    , m_pressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MessageBubble"));
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(500);
    connect(m_pressTimer, &QTimer::timeout, this, [this] { Q_EMIT longPressed(m_message); });
}

QSize MessageBubble::sizeHint() const
{
    if (m_built)
        return QWidget::sizeHint();
    // A height left by release() wins over the estimate, since it was measured on the real
    // contents.
    if (m_knownHeight > 0)
        return {m_maxWidth + 16, m_knownHeight};
    // Until it is built, a bubble stands in with the height it will about have.
    const QFontMetrics fm(font());
    const int inner = std::max(60, m_maxWidth - 24);
    int h = 8 + 16 + 4;
    if (!m_own)
        h += fm.height() + 4;
    if (m_quoted)
        h += 2 * fm.height() + 16;
    if (!m_message.imageUrl.isEmpty())
        h += 184;
    if (!m_message.content.isEmpty())
        h += fm.boundingRect(QRect(0, 0, inner, 1 << 20), Qt::TextWordWrap, m_message.content).height() + 4;
    h += fm.height();
    return {m_maxWidth + 16, h};
}

void MessageBubble::release()
{
    if (!m_built)
        return;
    // The stand-in keeps the height the bubble had, so nothing moves.
    m_knownHeight = height();
    m_built = false;
    m_pictureRequested = false;
    m_links.clear();
    // Deleting the layout leaves the card alive but lets build() install a new layout, which Qt
    // refuses while an old one is set. Deleting the card then takes the quote, labels and picture
    // with it, so each pointer to them has to be cleared below. m_quoted stays, and the next
    // build() shows it again.
    delete layout();
    delete m_card;
    m_card = m_quote = nullptr;
    m_quoteName = m_quoteText = m_text = nullptr;
    m_picture = nullptr;
    updateGeometry();
}

void MessageBubble::build()
{
    if (m_built)
        return;
    // Set before the contents exist so that setMaxWidth and setQuote, called at the end, work on
    // the new widgets instead of returning early.
    m_built = true;
    m_card = new RoundedBox(m_own ? kOwnBubble : kOtherBubble, 12, this);
    m_quote = new RoundedBox(QColor(0, 0, 0, 40), 6, m_card);
    m_quoteName = plain(m_quote);
    m_quoteText = plain(m_quote);
    m_text = new QLabel(m_card);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 4);
    if (m_own)
        outer->addStretch(1);
    outer->addWidget(m_card);
    if (!m_own)
        outer->addStretch(1);

    const QColor fg = m_own ? Qt::white : QColor(0x21, 0x21, 0x21);
    m_card->setObjectName(QStringLiteral("bubbleCard"));
    // Colours through the palette: a style sheet per bubble costs much memory in long chats.
    QPalette palette = m_card->palette();
    palette.setColor(QPalette::WindowText, fg);
    palette.setColor(QPalette::Text, fg);
    m_card->setPalette(palette);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    if (!m_own) {
        auto* name = plain(m_card);
        name->setObjectName(QStringLiteral("senderName"));
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        name->setText(m_message.sendername);
        column->addWidget(name);
    }
    m_quote->setObjectName(QStringLiteral("quote"));
    auto* quoteColumn = new QVBoxLayout(m_quote);
    quoteColumn->setContentsMargins(8, 4, 8, 4);
    QFont bold = m_quoteName->font();
    bold.setBold(true);
    m_quoteName->setFont(bold);
    m_quoteText->setWordWrap(true);
    quoteColumn->addWidget(m_quoteName);
    quoteColumn->addWidget(m_quoteText);
    m_quote->hide();
    m_quote->installEventFilter(this);
    column->addWidget(m_quote);

    if (!m_message.imageUrl.isEmpty()) {
        m_picture = new toolkit::NetworkImage(m_card);
        m_picture->setObjectName(QStringLiteral("messagePicture"));
        m_picture->setFixedHeight(180);
        m_picture->setFit(toolkit::NetworkImage::Fit::Cover);
        m_picture->setCornerRadius(8);
        m_picture->setCursor(Qt::PointingHandCursor);
        m_picture->installEventFilter(this);
        column->addWidget(m_picture);
    }

    // The text: plain parts escaped, links by their index only.
    QString html;
    for (const TextPart& part : splitLinks(m_message.content)) {
        // Escaping comes before the line breaks are put in; the other way round the inserted tags
        // would be escaped too.
        const QString escaped = part.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        if (part.link) {
            // The href holds the position this link is about to take in m_links, so the second
            // link becomes "link:1" and the click handler reads the 1 after five characters. The
            // list keeps the unescaped text, which is what linkTarget needs. The escaped text is
            // joined on after both arg calls, so a "%1" typed in a message is not taken for a
            // placeholder.
            html += QStringLiteral("<a href=\"link:%1\" style=\"color:%2; font-weight:bold; text-decoration:underline\">")
                        .arg(m_links.size())
                        .arg(m_own ? QStringLiteral("white") : QStringLiteral("#1565C0"))
                + escaped + QStringLiteral("</a>");
            m_links.append(part.text);
        } else {
            html += escaped;
        }
    }
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setText(html);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_text->setVisible(!m_message.content.isEmpty());
    connect(m_text, &QLabel::linkActivated, this, [this](const QString& href) {
        const int index = href.mid(5).toInt();
        if (index < 0 || index >= m_links.size())
            return;
        if (const auto url = linkTarget(m_links[index]))
            openLink(*url);
    });
    column->addWidget(m_text);

    auto* time = plain(m_card);
    time->setObjectName(QStringLiteral("messageTime"));
    QFont small = time->font();
    small.setPixelSize(11);
    time->setFont(small);
    time->setText(QLocale(QLocale::English).toString(m_message.localTime(), QStringLiteral("MMM d, HH:mm")));
    column->addWidget(time, 0, Qt::AlignRight);

    // A child created while its parent is already on screen starts out hidden, so it is shown
    // explicitly.
    m_card->show();
    setMaxWidth(m_maxWidth);
    setQuote(m_quoted);
    updateGeometry();
}

void MessageBubble::setQuote(const std::optional<Message>& quoted)
{
    m_quoted = quoted;
    // Only stored for now; sizeHint adds room for it and build() fills it in.
    if (!m_built) {
        updateGeometry();
        return;
    }
    if (!quoted) {
        m_quote->hide();
        return;
    }
    m_quoteName->setText(quoted->sendername);
    const QFontMetrics fm(m_quoteText->font());
    // Up to two lines, cut with an ellipsis.
    const QString flat = QString(quoted->content).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The 40 are the side margins of card and quote, 24 + 16. At a width of 480 the text is cut at
    // 440 * 2 = 880 pixels, about two wrapped lines. Line breaks were turned into spaces above so
    // that they cannot add further lines.
    m_quoteText->setText(fm.elidedText(flat, Qt::ElideRight, std::max(60, m_maxWidth - 40) * 2));
    m_quote->show();
}

bool MessageBubble::showsQuote() const { return m_quoted.has_value(); }

// The returned label lives only until the next release(), so callers should not keep the pointer.
QLabel* MessageBubble::textLabel()
{
    build();
    return m_text;
}

void MessageBubble::setMaxWidth(int width)
{
    m_maxWidth = width;
    if (!m_built) {
        updateGeometry();
        return;
    }
    m_card->setMaximumWidth(width);
    // Wrapped text would otherwise take its narrowest width: give it its own
    // width, up to what the bubble allows.
    QFont bold = m_text->font();
    // Measured in bold because links are drawn bold and would otherwise need more room than was
    // counted.
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int natural = 0;
    for (const QString& line : m_message.content.split(QLatin1Char('\n')))
        natural = std::max(natural, fm.horizontalAdvance(line) + 4);
    if (m_picture)
        natural = std::max(natural, 240);
    if (!m_quote->isHidden())
        natural = std::max(natural, 200);
    // The 24 are the card's side margins. At a width of 480, a longest line of 300 gives a minimum
    // of 300, and one of 900 is held to 456 and wraps.
    m_text->setMinimumWidth(std::min(natural, std::max(0, width - 24)));
}

// Also the call that builds a bubble without a picture when it comes near the view. The flag keeps
// repeated scroll events from setting the address again, and release() clears it because the
// rebuilt picture widget starts empty.
void MessageBubble::loadPicture()
{
    build();
    if (!m_picture || m_pictureRequested)
        return;
    m_pictureRequested = true;
    m_picture->setAddress(m_message.imageUrl);
}

void MessageBubble::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressTimer->start();
    QWidget::mousePressEvent(event);
}

void MessageBubble::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressTimer->stop();
    QWidget::mouseReleaseEvent(event);
}

void MessageBubble::contextMenuEvent(QContextMenuEvent*) { Q_EMIT longPressed(m_message); }

bool MessageBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressTimer->start();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The timer still running means the press was shorter than 500 ms, so it counts as a tap.
        // After a long press it has already fired, and the release does not open the picture as
        // well. The state must be read before stop().
        const bool pending = m_pressTimer->isActive();
        m_pressTimer->stop();
        if (pending && watched == m_picture)
            Q_EMIT pictureTapped(m_message.imageUrl);
    }
    return QWidget::eventFilter(watched, event);
}

MessageListView::MessageListView(QString uid, QString countryCode, QWidget* parent)
    : QScrollArea(parent)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
    , m_loadMore(new QPushButton(QStringLiteral("Load More"), m_content))
{
    setObjectName(QStringLiteral("MessageListView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_layout->setContentsMargins(0, 8, 0, 8);
    m_layout->setSpacing(0);
    m_loadMore->setObjectName(QStringLiteral("loadMoreButton"));
    m_loadMore->setFlat(true);
    // The button takes layout index 0 and the stretch index 1, even while the button is hidden.
    // setMessages relies on this when it inserts bubble i at i + 2.
    m_layout->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    m_layout->addStretch(1); // a short page stands at the bottom, by the input
    setWidget(m_content);
    m_loadMore->hide(); // until the first page arrives
    connect(m_loadMore, &QPushButton::clicked, this, &MessageListView::loadMoreRequested);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Where the reader is, kept when heights change above or below.
        m_stickToBottom = atBottom();
        if (!m_stickToBottom)
            rememberAnchor();
        loadVisiblePictures();
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_stickToBottom)
            verticalScrollBar()->setValue(max);
        else if (!m_anchor.isEmpty())
            restoreAnchor();
    });
}

int MessageListView::bubbleWidth() const { return std::max(120, window()->width() * 3 / 4); }

bool MessageListView::atBottom() const
{
    // Four pixels of slack: at a maximum of 1000, a value of 996 still counts as the bottom. When
    // everything fits, both values are 0 and the result is true.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum() - 4;
}

QList<MessageBubble*> MessageListView::bubbles() const
{
    QList<MessageBubble*> out;
    for (const QString& id : m_order)
        out.append(m_bubbles.value(id));
    return out;
}

MessageBubble* MessageListView::makeBubble(const Message& message)
{
    auto* bubble = new MessageBubble(message, message.senderUid == m_uid, m_countryCode, m_content);
    bubble->setMaxWidth(bubbleWidth());
    connect(bubble, &MessageBubble::longPressed, this, &MessageListView::messageLongPressed);
    connect(bubble, &MessageBubble::pictureTapped, this, &MessageListView::pictureTapped);
    ++m_made;
    return bubble;
}

// Merges a page in steps that depend on their order: note the reader's place, drop stale bubbles,
// check the order, insert, set quotes, then scroll. Ids must be distinct, because m_order is
// matched to the messages by index.
void MessageListView::setMessages(const QList<Message>& messages)
{
    m_loadMore->show();
    // Remember where the reader is: at the bottom, or a bubble and its place on screen.
    m_stickToBottom = m_order.isEmpty() || atBottom();
    if (!m_stickToBottom)
        rememberAnchor();

    // Points into the caller's list, so the pointers are good only during this call and must not
    // be used in the delayed lambda below.
    QHash<QString, const Message*> wanted;
    for (const Message& m : messages)
        wanted.insert(m.id, &m);
    // Gone messages, and messages whose stored values changed, lose their bubble.
    for (auto it = m_bubbles.begin(); it != m_bubbles.end();) {
        const Message* now = wanted.value(it.key());
        // A bubble has no way to take a new message, so a changed one is dropped here and made
        // anew further down under the same id. An anchor on that id therefore still finds a
        // bubble.
        if (!now || now->toMap() != it.value()->message().toMap()) {
            m_layout->removeWidget(it.value());
            it.value()->deleteLater();
            m_order.removeOne(it.key());
            it = m_bubbles.erase(it);
        } else {
            ++it;
        }
    }
    // New ones are put in their place; the others stay.
    QList<QString> order;
    for (const Message& m : messages)
        order.append(m.id);
    bool sameOrder = true;
    {
        // m_order now holds only surviving ids, and j steps through them. Old [b, c] against new
        // [a, b, c, d] matches at 0 and 1, so nothing moves; against [c, b] it fails at once.
        qsizetype j = 0;
        for (const QString& id : order)
            if (m_bubbles.contains(id)) {
                if (j >= m_order.size() || m_order[j] != id) {
                    sameOrder = false;
                    break;
                }
                ++j;
            }
    }
    if (!sameOrder) {
        // Takes the bubbles out of the layout without deleting them; the loop below puts them back
        // in the new order.
        for (const QString& id : m_order)
            m_layout->removeWidget(m_bubbles.value(id));
        m_order.clear();
    }
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message& m = messages[i];
        MessageBubble* b = m_bubbles.value(m.id);
        if (!b) {
            b = makeBubble(m);
            m_bubbles.insert(m.id, b);
        }
        // After each pass the first i + 1 entries of m_order equal those of messages. With [b, c]
        // shown and [a, b, c] wanted, a goes in at layout index 2, and b and c then match at 1 and
        // 2.
        if (m_order.size() <= i || m_order[i] != m.id) {
            m_layout->insertWidget(int(i) + 2, b); // after "Load More" and the stretch
            m_order.insert(i, m.id);
        }
    }
    // Quotes look among the loaded messages.
    for (const Message& m : messages) {
        std::optional<Message> quoted;
        if (m.repliedToMessageId)
            if (const Message* q = wanted.value(*m.repliedToMessageId))
                quoted = *q;
        // Done for unchanged bubbles too, since an older page can bring in the message they quote.
        // Each id has a bubble by now, so the lookup is not null.
        m_bubbles.value(m.id)->setQuote(quoted);
    }
    // Waits for the event loop because the layout moves the bubbles in a later event; their y()
    // would still be the old one here.
    QTimer::singleShot(0, this, [this] {
        if (m_stickToBottom)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        else
            restoreAnchor();
        loadVisiblePictures();
    });
}

void MessageListView::rememberAnchor()
{
    m_anchor.clear();
    const int top = verticalScrollBar()->value();
    // Picks the first bubble whose lower edge is not above the view. At scroll 500 a bubble at y
    // 460 gives an offset of -40; if new messages push it to 760, restoreAnchor scrolls to 760 +
    // 40 = 800.
    for (const QString& id : m_order) {
        MessageBubble* b = m_bubbles.value(id);
        if (b->geometry().bottom() >= top) {
            m_anchor = id;
            m_anchorOffset = b->y() - top;
            return;
        }
    }
}

int MessageListView::builtBubbles() const
{
    int n = 0;
    for (MessageBubble* b : m_bubbles)
        n += b->isBuilt() ? 1 : 0;
    return n;
}

void MessageListView::restoreAnchor()
{
    MessageBubble* b = m_bubbles.value(m_anchor);
    // The anchored message may be gone from the new page; the scroll position is then left alone.
    if (!b)
        return;
    verticalScrollBar()->setValue(b->y() - m_anchorOffset);
}

void MessageListView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    for (MessageBubble* b : std::as_const(m_bubbles))
        b->setMaxWidth(bubbleWidth());
    loadVisiblePictures();
}

void MessageListView::loadVisiblePictures()
{
    const int top = verticalScrollBar()->value();
    const QRect near(0, top - 300, viewport()->width(), viewport()->height() + 600);
    // With top at 1000 and a view 600 high, bubbles from 700 to 1900 are built and those outside
    // -1000 to 3600 are released. Between the two ranges a bubble stays as it is, so small scrolls
    // do not build and drop it over and over.
    const QRect kept(0, top - 2000, viewport()->width(), viewport()->height() + 4000);
    for (MessageBubble* b : std::as_const(m_bubbles)) {
        if (b->geometry().intersects(near))
            b->loadPicture();
        else if (b->isBuilt() && !b->geometry().intersects(kept))
            b->release(); // far from the reader: only its stand-in stays
    }
}
