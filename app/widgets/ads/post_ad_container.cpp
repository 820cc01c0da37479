/*
 * Builds a post-like ad from a campaign: a header with advertiser, details button and menu, then
 * the description and, when the entry has photos, a pager with a running number. The base class
 * chooses the campaign, then calls build() once; the content appears when the first photo has
 * loaded, or at once without photos. Taps on the content reach openAdLink() through the base
 * class's event filter, while the details button calls it directly and the name label swallows its
 * taps.
 */
#include "widgets/ads/post_ad_container.h"

#include "cloud/app.h"
#include "common/spawn.h"
#include "toolkit/dialogs.h"
#include "toolkit/network_image.h"
#include "toolkit/page_view.h"
#include "toolkit/theme.h"
#include "widgets/post_text.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Non-text and empty items are dropped here, so the total shown and the pages built from this list
// agree.
QStringList photoAddresses(const cloud::ValueMap& entry)
{
    QStringList out;
    for (const cloud::Value& v : entry.value(QStringLiteral("multipleImages")).toList())
        if (v.isText() && !v.asText().isEmpty())
            out.append(v.asText());
    return out;
}

// The menu holds one entry, "ابلاغ", which only closes it.
QCoro::Task<> showReportMenu(QPointer<QWidget> context, toolkit::DialogOptions options)
{
    if (context)
        co_await toolkit::showDialog(context, std::move(options));
}

} // namespace

PostAdContainer::PostAdContainer(QString placement, std::shared_ptr<AdManager> adManager, QWidget* parent)
    : AdContainer(std::move(placement), std::move(adManager), 0.5, parent)
{
    setObjectName(QStringLiteral("PostAdContainer"));
}

QString PostAdContainer::shownName(const QString& name)
{
    // A name of 20 characters stays whole; one of 21 becomes its first 20 plus three dots.
    return name.size() > 20 ? name.left(20) + QStringLiteral("...") : name;
}

void PostAdContainer::build()
{
    const cloud::ValueMap entryMap = entry();
    // Read once: the name width and the photo height below keep this value when the window is
    // resized later.
    const int windowWidth = window() ? window()->width() : 800;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    m_content->setCursor(Qt::PointingHandCursor);
    clickThrough(m_content);

    // Header: avatar, name, details button and menu.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* avatar = new toolkit::NetworkImage(m_content);
    avatar->setObjectName(QStringLiteral("adAvatar"));
    avatar->setCircle(true);
    avatar->setFixedSize(40, 40);
    avatar->setAddress(cloud::settings().value(QStringLiteral("ads/squareAvatarUrl")));
    header->addWidget(avatar);

    // The name belongs to the campaign itself, not to its placement entry. The dereference holds
    // because the base class calls build() only after a campaign was chosen.
    const cloud::Value name = campaign()->value(QStringLiteral("Advertiser Name"));
    m_name = new QLabel(m_content);
    m_name->setObjectName(QStringLiteral("adAdvertiserName"));
    m_name->setTextFormat(Qt::PlainText);
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(15);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    const QString full = shownName(name.isText() ? name.asText() : QString());
    m_name->setFixedWidth(std::max(40, windowWidth * 3 / 10));
    // Cut a second time, by pixels: in an 800 wide window the label is 240 wide, and a name within
    // 20 characters can still be wider.
    m_name->setText(QFontMetrics(nameFont).elidedText(full, Qt::ElideRight, m_name->width()));
    m_name->installEventFilter(this); // a tap on the name does nothing
    header->addWidget(m_name);
    header->addStretch(1);

    m_details = new QPushButton(QStringLiteral("المزيد من التفاصيل"), m_content);
    m_details->setObjectName(QStringLiteral("adDetails"));
    m_details->setFixedSize(140, 30);
    m_details->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #9e9e9e; border-radius: 6px; }"));
    // The button takes its own mouse events, so the filter on the content does not see them and
    // one click opens the link once.
    connect(m_details, &QPushButton::clicked, this, [this] { openAdLink(); });
    header->addWidget(m_details);

    m_menu = new QPushButton(QStringLiteral("⋮"), m_content);
    m_menu->setObjectName(QStringLiteral("adMenu"));
    m_menu->setFixedSize(30, 30);
    m_menu->setFlat(true);
    connect(m_menu, &QPushButton::clicked, this, [this] {
        toolkit::DialogOptions options;
        options.rightToLeft = true;
        options.objectName = QStringLiteral("adMenuDialog");
        options.actions = {toolkit::DialogAction{QStringLiteral("ابلاغ"), 1}};
        velnor::spawn(showReportMenu(QPointer<QWidget>(this), options));
    });
    header->addWidget(m_menu);
    column->addLayout(header);

    // The text, as posts show it, with room numbers that look like links.
    const cloud::Value description = entryMap.value(QStringLiteral("Description"));
    auto* text = new post_text::PostTextView(description.isText() ? description.asText() : QString(),
                                             toolkit::theme().bodyMedium, post_text::Variant::SquareAd);
    text->setObjectName(QStringLiteral("adDescription"));
    column->addWidget(text);

    const QStringList photos = photoAddresses(entryMap);
    m_photoCount = int(photos.size());
    // Without photos no load signal will come, so the content is shown here; otherwise it would
    // stay hidden and openAdLink() would refuse.
    if (photos.isEmpty()) {
        contentReady();
        return;
    }
    m_photoLabel = new QLabel(m_content);
    m_photoLabel->setObjectName(QStringLiteral("adPhotoNumber"));
    m_photoLabel->setTextFormat(Qt::PlainText);
    column->addWidget(m_photoLabel);
    m_photos = new toolkit::PageView(m_content);
    m_photos->setObjectName(QStringLiteral("adPhotos"));
    m_photos->setFixedHeight(windowWidth);
    for (const QString& address : photos) {
        auto* photo = new toolkit::NetworkImage;
        photo->setFit(toolkit::NetworkImage::Fit::Cover);
        photo->setAddress(address);
        // The count is zero only for the first photo, so later ones load without affecting when
        // the ad appears.
        if (m_photos->count() == 0)
            connect(photo, &toolkit::NetworkImage::loaded, this, &PostAdContainer::contentReady);
        m_photos->addPage(photo);
    }
    connect(m_photos, &toolkit::PageView::currentChanged, this, &PostAdContainer::showPhotoNumber);
    showPhotoNumber(0);
    column->addWidget(m_photos);
}

void PostAdContainer::showPhotoNumber(int index)
{
    // The index counts from zero: page 0 of 3 reads "Photo 1 / 3".
    if (m_photoLabel)
        m_photoLabel->setText(QStringLiteral("Photo ") + QString::number(index + 1) + QStringLiteral(" / ")
                              + QString::number(m_photoCount));
}

bool PostAdContainer::eventFilter(QObject* watched, QEvent* event)
{
    // Caught before the base class, which would take a left-button release on any watched widget
    // as a tap on the ad.
    if (watched == m_name && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        return true;
    return AdContainer::eventFilter(watched, event);
}
