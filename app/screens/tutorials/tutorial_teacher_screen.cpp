/*
 * Builds a teacher's dashboard: a banner, the profit card, six entry cards and an information
 * button in one scrolling column. The profit label is fed by the listener that runs between a show
 * and a hide event and by the one-off fetchProfit(); both end in showProfit() or
 * showProfitFailure(). The cards are created once, and only their grid positions change with the
 * window's width. A click carries the card's index to openEntry(), which builds the matching page
 * and pushes it on the navigator.
 */
#include "screens/tutorials/tutorial_teacher_screen.h"

#include "cloud/app.h"
#include "cloud/core/text_format.h"
#include "common/log.h"
#include "services/user_service.h"
#include "common/spawn.h"
#include "screens/payout/payout_page.h"
#include "screens/tutorials/course_statistics_page.h"
#include "screens/tutorials/glyph_icon.h"
#include "screens/tutorials/my_tutorial_list_screen.h"
#include "screens/tutorials/subscriptions.h"
#include "screens/tutorials/teacher_pages.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/snack_bar.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <optional>
#include <QVBoxLayout>

namespace {

struct DashboardEntry {
    ushort glyph;
    const char* fallback;
    QString label;
};

// Plain text matters because the profit label, made by this helper, also shows failure texts, and
// those must not be read as rich text.
QLabel* textLabel(const QString& text, int pixelSize, bool bold)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QPushButton* dashboardEntryCard(const DashboardEntry& entry)
{
    auto* card = new QPushButton;
    card->setObjectName(QStringLiteral("teacherEntry"));
    card->setProperty("label", entry.label);
    card->setCursor(Qt::PointingHandCursor);
    // QPushButton takes its size hint from its own text and icon, not from a layout inside it, so
    // this minimum is what makes room for the icon and the label.
    card->setMinimumHeight(110);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->setStyleSheet(QStringLiteral("QPushButton#teacherEntry { background: palette(base); border: 1px solid "
                                       "palette(mid); border-radius: 12px; }"
                                       "QPushButton#teacherEntry:hover { background: palette(alternate-base); }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(8);
    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(glyphPixmap(entry.glyph, QColor(0x21, 0x96, 0xF3), 36, QString::fromUtf8(entry.fallback)));
    column->addWidget(icon);
    column->addWidget(textLabel(entry.label, 14, true));
    return card;
}

} // namespace

TutorialTeacherScreen::TutorialTeacherScreen(QString uid, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
{
    setObjectName(QStringLiteral("TutorialTeacherScreen"));
    setRightToLeft(true);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("teacherBand"));
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setSpacing(8);
    bandColumn->addWidget(textLabel(QStringLiteral("انضم إلى ميزة الدروس التعليمية"), 24, true));
    bandColumn->addWidget(textLabel(QStringLiteral("اذا كنت استاذ او مؤسسة تعليمية، انشئ دروس واحصل على مئات "
                                                   "الاشتراكات من خلال اكبر منصة تواصل اجتماعي تعليمية"),
                                    14, false));
    column->addWidget(band);

    auto* earnings = new QFrame;
    earnings->setObjectName(QStringLiteral("earningsCard"));
    earnings->setStyleSheet(QStringLiteral("QFrame#earningsCard { background: palette(base); border-radius: 12px; }"));
    auto* earningsColumn = new QVBoxLayout(earnings);
    earningsColumn->setContentsMargins(16, 16, 16, 16);
    earningsColumn->addWidget(textLabel(QStringLiteral("أرباحك من الدورات الدراسية"), 18, true));
    m_profitLabel = textLabel(profitText(), 36, true);
    m_profitLabel->setObjectName(QStringLiteral("profit"));
    // In a right-to-left paragraph the number and the currency would swap sides; this keeps the
    // amount to the left of DZD.
    m_profitLabel->setLayoutDirection(Qt::LeftToRight);
    earningsColumn->addWidget(m_profitLabel);
    column->addWidget(earnings);

    // The order is tied to the switch in openEntry(): the first card opens case 0, the sixth case
    // 5. Moving or inserting an entry means renumbering the cases.
    const DashboardEntry entries[] = {
        {glyphs::Add, "+", QStringLiteral("انشاء دورة")},
        {glyphs::LiveTv, "📺", QStringLiteral("انشاء حصة مباشرة")},
        {glyphs::List, "☰", QStringLiteral("دوراتي")},
        {glyphs::BarChart, "▥", QStringLiteral("الاحصائيات")},
        {glyphs::Group, "👥", QStringLiteral("التسجيلات")},
        {glyphs::Payment, "💳", QStringLiteral("السحب")},
    };
    auto* grid = new QWidget;
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(16);
    for (const DashboardEntry& entry : entries) {
        QPushButton* card = dashboardEntryCard(entry);
        // Taken before the append, so the first card gets 0. The lambda captures it by value
        // because the loop's variables are gone by the time of a click.
        const int index = int(m_entries.size());
        connect(card, &QPushButton::clicked, this, [this, index] { openEntry(index); });
        m_entries.append(card);
    }
    column->addWidget(grid);

    auto* information = new QPushButton(QStringLiteral("معلومات حول الخدمة"));
    information->setObjectName(QStringLiteral("serviceInformation"));
    information->setIcon(QIcon(glyphPixmap(glyphs::Info, QColor(0x21, 0x96, 0xF3), 20, QStringLiteral("i"))));
    information->setCursor(Qt::PointingHandCursor);
    information->setFlat(true);
    QFont informationFont = information->font();
    informationFont.setPixelSize(16);
    information->setFont(informationFont);
    connect(information, &QPushButton::clicked, this, [this] {
        toolkit::Navigator* nav = toolkit::Navigator::of(this);
        if (QWidget* page = nav ? teacher::makeAddTutorialScreenTemp() : nullptr)
            nav->push(page);
    });
    m_information = information;
    column->addWidget(information, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* scroll = toolkit::makePlainScrollArea();
    scroll->setWidget(content);
    setBody(scroll);

    // The cards have no grid cells until this first call; m_columns starts at 0, so a count of one
    // or more is seen as a change.
    layOutEntries();
}

QString TutorialTeacherScreen::profitText() const { return cloud::formatReal(m_profit) + QStringLiteral(" DZD"); }

QAbstractButton* TutorialTeacherScreen::entry(const QString& label) const
{
    for (QAbstractButton* e : m_entries)
        if (e->property("label").toString() == label)
            return e;
    return nullptr;
}

// Firestore keeps integers and doubles as separate types, so both are read: an integer 1500
// becomes 1500.0. A missing field or a value of another type counts as 0.
static double storedProfit(const cloud::DocumentSnapshot& user)
{
    const cloud::Value* stored = user.field(QStringLiteral("profit"));
    if (stored && stored->isNumber())
        return stored->isInteger() ? double(stored->asInt()) : stored->asDouble();
    return 0;
}

void TutorialTeacherScreen::showProfit(const cloud::DocumentSnapshot& user)
{
    m_profit = storedProfit(user);
    m_profitLabel->setText(profitText());
    m_profitLabel->setStyleSheet(QString());
}

// m_profit is left alone, so profit() and profitText() still give the last number read while the
// label shows the failure.
void TutorialTeacherScreen::showProfitFailure(const QString& text)
{
    velnor::logLine(QStringLiteral("Error fetching profit: ") + text);
    // A failed read is no zero: the card says what went wrong.
    m_profitLabel->setText(text);
    m_profitLabel->setStyleSheet(QStringLiteral("color: #F44336; font-size: 14pt;"));
}

// Works apart from the listener and neither starts nor stops it. The uid is copied and self is
// tested after the wait, because the page can be deleted while the read is pending. The
// exception's text is taken inside the handler, where it is still current.
QCoro::Task<> TutorialTeacherScreen::fetchProfit()
{
    QPointer<TutorialTeacherScreen> self(this);
    const QString uid = m_uid;
    std::optional<cloud::DocumentSnapshot> user;
    QString failure;
    try {
        user = co_await user_service::userInUsers(uid).get();
    } catch (const std::exception&) {
        failure = velnor::currentExceptionText();
    }
    if (!self)
        co_return;
    if (user)
        self->showProfit(*user);
    else
        self->showProfitFailure(failure);
}

// The profit follows the store while the page is shown; each showing starts
// with a fresh read (the listener's first snapshot).
void TutorialTeacherScreen::followProfit()
{
    if (m_followingProfit)
        return;
    // Set before the call, so that an error reported during it can clear the flag without being
    // overwritten afterwards.
    m_followingProfit = true;
    try {
        m_profitListener = user_service::userInUsers(m_uid).snapshots(
            this, [this](const cloud::DocumentSnapshot& user) { showProfit(user); },
            [this](const cloud::Error& error) {
                m_followingProfit = false;   // the listener has stopped
                showProfitFailure(error.text());
            });
    } catch (const std::exception&) {
        m_followingProfit = false;
        showProfitFailure(velnor::currentExceptionText());
    }
}

// The window is looked up at each showing because the page may sit in another one by now; the
// resize filter then moves along with it. The columns are worked out again, as the width may have
// changed while the page was hidden.
void TutorialTeacherScreen::showEvent(QShowEvent* event)
{
    toolkit::Scaffold::showEvent(event);
    QWidget* top = window();
    if (top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        if (top && top != this)
            top->installEventFilter(this);
    }
    layOutEntries();
    followProfit();
}

void TutorialTeacherScreen::hideEvent(QHideEvent* event)
{
    toolkit::Scaffold::hideEvent(event);
    // Cleared so that the next showing registers a new listener; were it left set, followProfit()
    // would return at once and the amount would no longer be updated.
    m_followingProfit = false;
    m_profitListener.remove();
}

bool TutorialTeacherScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        layOutEntries();
    return toolkit::Scaffold::eventFilter(watched, event);
}

// Row and column follow from the index: with 4 columns, card 5 goes to row 1, column 1; with 2
// columns, to row 2, column 1. removeWidget() takes a card out of the layout without deleting it,
// so the same buttons and their connections are used again.
void TutorialTeacherScreen::layOutEntries()
{
    const int columns = teacher::entryColumns(window()->width());
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QAbstractButton* card : std::as_const(m_entries))
        m_grid->removeWidget(card);
    for (int i = 0; i < m_entries.size(); ++i)
        m_grid->addWidget(m_entries[i], i / columns, i % columns);
}

// The navigator is looked up first, so no page is built that nothing would take over. A case that
// opens no page returns by itself; the others leave their page for the shared push at the end,
// which is skipped when a factory gives null.
void TutorialTeacherScreen::openEntry(int index)
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    QWidget* page = nullptr;
    switch (index) {
    case 0:
        page = teacher::makeAddTutorialScreen();
        break;
    case 1:
        toolkit::showSnackBar(this, QStringLiteral("ستتاح الميزة قريبا ..."));
        return;
    case 2: {
        const auto user = cloud::auth()->currentUser();
        page = new MyTutorialListScreen(user ? user->uid : QString());
        break;
    }
    case 3:
        page = new CourseStatisticsPage(m_uid);
        break;
    case 4:
        page = new Subscriptions;
        break;
    case 5:
        page = new PayoutPage(m_uid);
        break;
    default:
        return;
    }
    if (page)
        nav->push(page);
}
