/*
 * Builds the course cards from Qt widgets: a cover or a pager of pictures on top, then the name,
 * the rating row and a line with teacher and module. CourseCardBase turns a left press and a
 * release inside the card into clicked() and paints the rounded background; the cards derived from
 * it add the content. TutorialCard takes loose values, so TutorialCardWidget wraps it, keeps the
 * whole course and sends that along with its own clicked(). Content is built once, in the
 * constructors; on a resize the elided labels cut their text anew and the swipe card sets its
 * pager's height.
 */
#include "screens/tutorials/tutorial_cards.h"

#include "toolkit/network_image.h"
#include "toolkit/page_view.h"
#include "toolkit/text_label.h"
#include "widgets/post_icons.h"
#include "widgets/price_display.h"
#include "widgets/star_display.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Plain text is set because a QLabel by default guesses whether its text is markup, and a course
// name with tags in it would be rendered instead of shown. The label has no parent yet; the layout
// that takes it gives it one.
QLabel* cardText(const QString& text, const QString& style = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// One line cut with an ellipsis when it does not fit.
class CardElidedLabel : public QLabel {
public:
    explicit CardElidedLabel(QString text)
        : m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        // It gives way first: the price beside it is never cut.
        setMinimumWidth(0);
        // Ignored takes the text's own width out of the layout's sums: the label can shrink to
        // nothing, and the shorter text set in resizeEvent does not in turn ask for a new width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        toolkit::setPlainToolTip(this, m_full);
    }
    // text() holds the cut version, and nothing before the first resize, so the whole string has
    // to be read from here.
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cut from m_full and not from the text on show, so the missing words come back when the
        // label grows again.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};


QString firstPhoto(const Tutorial& t) { return t.photoUrls.isEmpty() ? QString() : t.photoUrls.first(); }

} // namespace

CourseCardBase::CourseCardBase(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground, false);
}

void CourseCardBase::mousePressEvent(QMouseEvent* event)
{
    // A press of another button clears the flag, so pressing the right button while the left is
    // held calls the tap off.
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void CourseCardBase::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the card is no tap, which lets the user back out by dragging off it.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Reset before the signal goes out: a slot may open another page, and nothing of the card is
    // read after it has run.
    m_pressed = false;
    if (tap)
        Q_EMIT clicked();
}

void CourseCardBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in on each side keeps the antialiased edge within the widget: a card 200 wide
    // is filled from 0.5 to 199.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, QColor(0x26, 0x2A, 0x33));
}

QLabel* courseIcon(char16_t glyph, int size)
{
    auto* label = new QLabel;
    label->setPixmap(post_icons::icon(post_icons::Glyph(glyph), QColor(0x9E, 0x9E, 0x9E), size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QString ratingText(double rating)
{
    // One decimal with a point whatever the locale: 3.46 gives "3.5". NaN and infinity give "0.0"
    // instead of "nan" or "inf".
    return QString::number(std::isfinite(rating) ? rating : 0.0, 'f', 1);
}

QWidget* makeRatingRow(double rating, qint64 numberOfRatings)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ratingRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* value = cardText(ratingText(rating), QStringLiteral("color: #FFC107; font-weight: bold;"));
    value->setObjectName(QStringLiteral("ratingValue"));
    layout->addWidget(value);
    layout->addWidget(new StarDisplay(rating));
    auto* count = cardText(QStringLiteral("(") + QString::number(numberOfRatings) + QStringLiteral(")"),
                        QStringLiteral("color: #BDBDBD;"));
    count->setObjectName(QStringLiteral("ratingCount"));
    layout->addWidget(count);
    // Takes up the spare width, so value, stars and count stay together at the starting edge,
    // which is the right one inside the right-to-left cards.
    layout->addStretch(1);
    return row;
}

TutorialCard::TutorialCard(QString photoUrl, QString name, double price, double discount, QString module,
                           QString teacher, QString description, double rating, qint64 numberOfRatings,
                           QWidget* parent)
    : CourseCardBase(parent)
{
    setObjectName(QStringLiteral("TutorialCard"));
    setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(6);

    // A course without a cover shows the picture's placeholder.
    auto* picture = new toolkit::NetworkImage(photoUrl);
    picture->setObjectName(QStringLiteral("cover"));
    picture->setFit(toolkit::NetworkImage::Fit::Cover);
    picture->setCornerRadius(12);
    picture->setFixedHeight(150);
    // Presses on the cover fall through to the card, so a tap on the picture counts as a tap on
    // the card.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(picture);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(10, 0, 10, 0);
    inner->setSpacing(4);
    auto* title = cardText(name, QStringLiteral("color: white; font-weight: bold; font-size: 16pt;"));
    title->setObjectName(QStringLiteral("name"));
    title->setWordWrap(true);
    inner->addWidget(title);
    inner->addWidget(makeRatingRow(rating, numberOfRatings));

    auto* about = cardText(QString(), QStringLiteral("color: #E0E0E0;"));
    about->setObjectName(QStringLiteral("description"));
    about->setWordWrap(true);
    // At most two lines: the rest is cut with an ellipsis.
    const QFontMetrics metrics(about->font());
    // Line breaks and runs of blanks become single blanks first, so they use up neither the length
    // limit nor the two lines. A text of 160 characters stays whole; one of 200 becomes its first
    // 157 and the ellipsis, 158 in all.
    QString shortened = description.simplified();
    if (shortened.size() > 160)
        shortened = shortened.left(157) + QStringLiteral("…");
    about->setText(shortened);
    // Two line spacings and 2 px, whatever the wrapping makes of the text, so a long description
    // cannot push the bottom row down.
    about->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    inner->addWidget(about);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    auto* teacherLabel = new CardElidedLabel(teacher);
    teacherLabel->setObjectName(QStringLiteral("teacher"));
    teacherLabel->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    bottom->addWidget(teacherLabel, 1);
    bottom->addWidget(courseIcon(0xe7fd));
    auto* moduleLabel = new CardElidedLabel(module);
    moduleLabel->setObjectName(QStringLiteral("module"));
    moduleLabel->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    bottom->addWidget(moduleLabel, 1);
    bottom->addWidget(courseIcon(0xe865));
    bottom->addStretch(0);
    auto* priceDisplay = new PriceDisplay(price, discount);
    // Minimum makes the size hint the least width; with the two elided labels able to shrink to
    // nothing, a narrow card takes the space from them.
    priceDisplay->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    bottom->addWidget(priceDisplay);
    inner->addLayout(bottom);
    column->addLayout(inner);
    column->addStretch(1);
}

TutorialCardWidget::TutorialCardWidget(Tutorial tutorial, QWidget* parent)
    : QWidget(parent)
    , m_tutorial(std::move(tutorial))
{
    setObjectName(QStringLiteral("TutorialCardWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Read from the member, since the parameter has been moved from by now.
    const Tutorial& t = m_tutorial;
    m_card = new TutorialCard(firstPhoto(t), t.name, t.price, t.discount, t.module, t.teacher, t.description,
                              t.rating, t.numberOfRatings);
    layout->addWidget(m_card);
    connect(m_card, &CourseCardBase::clicked, this, [this] { Q_EMIT clicked(m_tutorial); });
}

TutorialSwipeCard::TutorialSwipeCard(Tutorial tutorial, QWidget* parent)
    : CourseCardBase(parent)
    , m_tutorial(std::move(tutorial))
{
    setObjectName(QStringLiteral("TutorialSwipeCard"));
    setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(6);
    m_pager = new toolkit::PageView;
    m_pager->setObjectName(QStringLiteral("pictures"));
    // A course without pictures still gets one page, with an empty address, so the pager is not
    // left without pages.
    const QStringList photos = m_tutorial.photoUrls.isEmpty() ? QStringList{QString()} : m_tutorial.photoUrls;
    for (const QString& address : photos) {
        auto* picture = new toolkit::NetworkImage(address);
        picture->setFit(toolkit::NetworkImage::Fit::Cover);
        picture->setCornerRadius(12);
        m_pager->addPage(picture);
    }
    column->addWidget(m_pager);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(10, 0, 10, 0);
    inner->setSpacing(4);
    auto* title = cardText(m_tutorial.name, QStringLiteral("color: white; font-weight: bold; font-size: 15pt;"));
    title->setObjectName(QStringLiteral("name"));
    inner->addWidget(title);
    inner->addWidget(makeRatingRow(m_tutorial.rating, m_tutorial.numberOfRatings));
    auto* row = new QHBoxLayout;
    row->addWidget(courseIcon(0xe7fd));
    auto* teacherLabel = new CardElidedLabel(m_tutorial.teacher);
    teacherLabel->setObjectName(QStringLiteral("teacher"));
    teacherLabel->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    row->addWidget(teacherLabel, 1);
    row->addWidget(courseIcon(0xe865));
    auto* moduleLabel = new CardElidedLabel(m_tutorial.module);
    moduleLabel->setObjectName(QStringLiteral("module"));
    moduleLabel->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    row->addWidget(moduleLabel, 1);
    inner->addLayout(row);
    column->addLayout(inner);
    column->addStretch(1);
}

void TutorialSwipeCard::resizeEvent(QResizeEvent* event)
{
    CourseCardBase::resizeEvent(event);
    // Pictures at 16:7, lower when the strip's height asks for it.
    m_pager->setFixedHeight(qMax(1, qMin(width() * 7 / 16, height() - 110)));
}
