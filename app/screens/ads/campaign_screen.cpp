/*
 * Builds the advertising page as one scrolling, right-to-left column of fixed texts, cards and
 * contact buttons, with a picture on top that comes from the store. The constructor creates every
 * widget and then subscribes to the active announcements. Each answer goes to showAnnouncements(),
 * which picks one document and shows its image or hides the picture area. The three buttons all go
 * through openLink(), which checks the address before handing it to the system.
 */
#include "screens/ads/campaign_screen.h"

#include "cloud/app.h"
#include "cloud/firestore/firestore.h"
#include "common/log.h"
#include "screens/ads/campaign_icons.h"
#include "services/campaign_service.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/network_image.h"
#include "utils/url_launcher.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor kBackground(0x12, 0x12, 0x12);
const QColor kCard(0x1f, 0x1f, 0x24);
const QColor kText(Qt::white);
const QColor kNote(0x9e, 0x9e, 0x9e);
const QColor kAccent(0x42, 0xa5, 0xf5);

// The label has no parent yet; the layout it is added to gives it one.
QLabel* campaignText(const QString& content, int pixelSize, bool bold, const QColor& colour)
{
    auto* label = new QLabel(content);
    // Keeps QLabel from reading the content as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Without AlignAbsolute, Qt mirrors AlignRight in a right-to-left layout and the text would
    // end up on the left.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

QWidget* card(QWidget* inner, const QColor& colour)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("campaignCard"));
    // The selector by name limits the background and rounding to the frame, so the labels inside
    // do not inherit them.
    frame->setStyleSheet(QStringLiteral("#campaignCard { background: %1; border-radius: 10px; }").arg(colour.name()));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(inner);
    return frame;
}

// The picture is added first, so under the page's right-to-left direction it stands at the right
// edge with the text to its left.
QWidget* iconRow(ads::CampaignIcon icon, const QString& content, const QColor& iconColour)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* picture = new QLabel;
    picture->setPixmap(ads::campaignIcon(icon, iconColour));
    // Matches the default size of campaignIcon(), which is used for the pixmap above.
    picture->setFixedSize(28, 28);
    layout->addWidget(picture);
    layout->addWidget(campaignText(content, 15, false, kText), 1);
    return row;
}

QWidget* figureCard(const QString& figure, const QString& label)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* number = campaignText(figure, 26, true, kAccent);
    // Replaces the right alignment that campaignText() sets.
    number->setAlignment(Qt::AlignCenter);
    QLabel* caption = campaignText(label, 13, false, kNote);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(number);
    layout->addWidget(caption);
    return card(box, kCard);
}

} // namespace

// The order matters at the end: the subscription comes last because its callbacks use m_picture.
CampaignScreen::CampaignScreen(QString consoleAddress, QString phoneLink, QString channelAddress, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_consoleAddress(std::move(consoleAddress))
    , m_phoneLink(std::move(phoneLink))
    , m_channelAddress(std::move(channelAddress))
    , m_random([](qsizetype count) { return qsizetype(QRandomGenerator::global()->bounded(int(count))); })
{
    setObjectName(QStringLiteral("CampaignScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الاعلان في المنصة"));
    appBar()->setCenterTitle(true);
    // The title label is looked up by its object name, so the bold font is skipped if the app bar
    // has no label of that name.
    if (auto* title = appBar()->findChild<QLabel*>(QStringLiteral("appBarTitle"))) {
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
    }
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    auto* area = toolkit::makePlainScrollArea();
    // Lets the dark page background show through the scroll area.
    area->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("campaignContent"));
    content->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_picture = new toolkit::NetworkImage;
    m_picture->setObjectName(QStringLiteral("announcementPicture"));
    m_picture->setFit(toolkit::NetworkImage::Fit::Cover);
    m_picture->setFixedHeight(200);
    // A hidden widget takes no room in the column, so the texts start at the top until an
    // announcement with an image arrives.
    m_picture->hide();
    column->addWidget(m_picture);

    column->addWidget(campaignText(QStringLiteral("هذه النسخة من التطبيق تظهر فقط للمؤسسات و الاستاذة، نسخة الطلبة تضم ميزات اكثر"),
                           13, false, kNote));
    column->addWidget(campaignText(QStringLiteral("الاعلان في المنصة"), 22, true, kText));
    column->addWidget(campaignText(QStringLiteral("إعلانك معنا يعني الوصول إلى جمهور واسع مع نتائج مضمونة. نحن نقدم أدوات "
                                          "تسويقية و اسعار مناسبة تصل الى 0,1 دج فقط للمشاهد الواحد."),
                           15, false, kText));

    column->addWidget(campaignText(QStringLiteral("أرقامنا تتحدث"), 20, true, kText));
    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    figures->addWidget(figureCard(QStringLiteral("9"), QStringLiteral("عدد المعلنين النشيط")));
    figures->addWidget(figureCard(QStringLiteral("15K"), QStringLiteral("المستخدمين الجدد شهريا")));
    figures->addWidget(figureCard(QStringLiteral("3K"), QStringLiteral("المستخدمين يوميا")));
    column->addLayout(figures);

    using ads::CampaignIcon;
    column->addWidget(campaignText(QStringLiteral("لماذا الإعلان معنا؟"), 20, true, kText));
    // The texts are plain UTF-8 bytes in this table, so they must go through fromUtf8() when the
    // rows are made.
    const std::pair<CampaignIcon, const char*> reasons[] = {
        {CampaignIcon::Eye, "وصول إلى جمهور واسع ومتنوع."},
        {CampaignIcon::TrendUp, "زيادة المبيعات والنمو."},
        {CampaignIcon::Chart, "تقارير أداء مفصلة للإعلانات."},
        {CampaignIcon::Cog, "أدوات تسويق سهلة الاستخدام."},
        {CampaignIcon::SupportAgent, "دعم فني متاح دائماً."},
    };
    for (const auto& [icon, reason] : reasons)
        column->addWidget(card(iconRow(icon, QString::fromUtf8(reason), kAccent), kCard));

    column->addWidget(campaignText(QStringLiteral("كيفية البدء؟"), 20, true, kText));
    const std::pair<CampaignIcon, const char*> steps[] = {
        {CampaignIcon::PersonAdd, "إنشاء حساب على منصة الإعلانات."},
        {CampaignIcon::Upload, "إضافة محتوى الإعلان الخاص بك."},
        {CampaignIcon::Payment, "اختيار الخطة المناسبة والدفع."},
    };
    for (const auto& [icon, step] : steps)
        column->addWidget(card(iconRow(icon, QString::fromUtf8(step), kAccent), kCard));

    column->addWidget(campaignText(QStringLiteral("تواصل معنا"), 20, true, kText));
    auto* call = new QPushButton;
    call->setObjectName(QStringLiteral("callButton"));
    auto* chat = new QPushButton;
    chat->setObjectName(QStringLiteral("chatButton"));
    // Holds what differs between the two contact buttons, so the loop below can build both in the
    // same way.
    const struct {
        QPushButton* button;
        CampaignIcon icon;
        const char* label;
        QColor colour;
    } contacts[] = {{call, CampaignIcon::Phone, "اتصل بنا", QColor(0x2e, 0x7d, 0x32)},
                    {chat, CampaignIcon::Telegram, "خدمة العملاء على تيليجرام", QColor(0x15, 0x65, 0xc0)}};
    for (const auto& c : contacts) {
        c.button->setCursor(Qt::PointingHandCursor);
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it. Without a minimum height the row of icon and label could be squeezed.
        c.button->setMinimumHeight(52);
        c.button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }")
                                    .arg(c.colour.name()));
        auto* row = new QHBoxLayout(c.button);
        row->setContentsMargins(12, 8, 12, 8);
        auto* icon = new QLabel;
        icon->setPixmap(ads::campaignIcon(c.icon, Qt::white));
        // The icon and the label lie on top of the button; letting mouse events through makes the
        // whole surface act as one button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        QLabel* label = campaignText(QString::fromUtf8(c.label), 16, true, Qt::white);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        row->addWidget(icon);
        row->addWidget(label, 1);
        column->addWidget(c.button);
    }
    // The flag tells openLink() which kind of address to accept: true for a telephone link, false
    // for a web page.
    connect(call, &QPushButton::clicked, this, [this] { openLink(m_phoneLink, true); });
    connect(chat, &QPushButton::clicked, this, [this] { openLink(m_channelAddress, false); });

    auto* console = new QPushButton(QStringLiteral("فتح منصة إدارة الإعلانات"));
    console->setObjectName(QStringLiteral("consoleButton"));
    console->setCursor(Qt::PointingHandCursor);
    console->setMinimumHeight(44);
    console->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                          "border-radius: 8px; padding: 0 24px; font-weight: bold; }")
                               .arg(kAccent.name()));
    connect(console, &QPushButton::clicked, this, [this] { openLink(m_consoleAddress, false); });
    // The alignment keeps the button at its natural width instead of stretching it across the
    // column.
    column->addWidget(console, 0, Qt::AlignHCenter);
    column->addStretch(1);

    area->setWidget(content);
    setBody(area);

    const cloud::Query announcements = campaign_service::activeAnnouncements();
    // The result is kept in a member and the screen is passed as the context. Each new answer runs
    // the first callback; an error hides the picture and leaves the rest of the page as it is.
    m_announcements = announcements.snapshots(
        this, [this](const cloud::QuerySnapshot& answer) { showAnnouncements(answer); },
        [this](const cloud::Error&) { m_picture->hide(); });
}

CampaignScreen::~CampaignScreen() = default;

// The pick is made anew for each answer, so the picture can change while the page is open.
void CampaignScreen::showAnnouncements(const cloud::QuerySnapshot& answer)
{
    if (answer.isEmpty()) {
        m_picture->hide();
        return;
    }
    // Keeps the index in range whatever m_random returns: with three documents, 5 becomes 2 and -1
    // becomes 0. The upper limit is valid only because an empty answer has already returned.
    const qsizetype pick = qBound(qsizetype(0), m_random(answer.size()), answer.size() - 1);
    const cloud::DocumentSnapshot& chosen = answer.docs().at(pick);
    const cloud::Value* image = chosen.data().find(QStringLiteral("image"));
    // Without a picture address the area stays empty.
    if (!image || !image->isText() || image->asText().isEmpty()) {
        m_picture->hide();
        return;
    }
    // The address is set first, so the area becomes visible with the new picture already
    // requested.
    m_picture->setAddress(image->asText());
    m_picture->show();
}

// Opens the address only if it is valid, of the expected kind and launchable; otherwise the click
// has no effect. With the telephone flag "tel:100" is accepted and a web address refused, and
// without it the reverse holds.
void CampaignScreen::openLink(const QString& address, bool telephone)
{
    // Strict mode makes a malformed address invalid instead of having QUrl correct it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A web address must also name a host, so a bare "https:" is refused. Telephone links have no
    // host, so none is asked for.
    const bool allowed = telephone ? scheme == QLatin1String("tel")
                                   : (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                                         && !url.host().isEmpty();
    if (url.isValid() && allowed && url_launcher::canLaunch(url))
        url_launcher::launch(url);
}
