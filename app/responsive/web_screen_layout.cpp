/*
 * Assembles the wide shell from an app bar, a stack that holds one content widget at a time, and a
 * drawer above both. The edition code and category are reduced to a Plan, which selects the bar's
 * buttons as well as the page list, so the two stay in step. The constructor shows a loading text
 * and leaves the start steps to the event loop; rebuild() later puts the page view in place of
 * that text.
 */
#include "responsive/web_screen_layout.h"

#include "common/log.h"
#include "common/spawn.h"
#include "responsive/shell_parts.h"
#include "responsive/web_drawer.h"
#include "toolkit/scaffold.h"
#include "toolkit/theme.h"
#include "resources/session_data.h"
#include "utils/global_variables.h"

#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using I = MaterialIcon;
using Buttons = QList<QPair<I, int>>;

// Which list and which app-bar buttons an edition and category get. Algerian
// parents get the student pages and institutions the teacher pages, as in the
// narrow shell.
enum class Plan { Loading, Teacher, Student, Morocco, France };

// The edition is tested first, and the category matters for "DZ" alone. "MA" gives Morocco with
// whatever category, while "DZ" with a category in neither role gives Loading.
Plan planFor(const QString& code, const QString& category)
{
    if (code == QLatin1String("DZ")) {
        if (shell_parts::isTeacherRole(category))
            return Plan::Teacher;
        if (shell_parts::isStudentRole(category))
            return Plan::Student;
        return Plan::Loading;
    }
    if (code == QLatin1String("MA"))
        return Plan::Morocco;
    if (code == QLatin1String("FR"))
        return Plan::France;
    return Plan::Loading;
}

// Pairs each icon with the page number that its click passes to navigationTapped(). The numbers
// are not always consecutive: the Teacher list goes from 3 to 5, so no button there asks for page
// 4. A change to a page list's order needs the same change here.
Buttons buttonsFor(Plan plan)
{
    switch (plan) {
    case Plan::Teacher:
        return {{I::Home, 0}, {I::School, 1}, {I::Campaign, 2}, {I::Person, 3}, {I::Notifications, 5}, {I::Rooms, 6}};
    case Plan::Student:
        return {{I::Home, 0},   {I::PlayArrow, 1},     {I::School, 2}, {I::QuestionMark, 3},
                {I::Person, 4}, {I::Notifications, 5}, {I::Rooms, 6}};
    case Plan::Morocco:
        return {{I::Home, 0}, {I::Book, 1}, {I::Group, 2}, {I::Person, 3}};
    case Plan::France:
        // The group icon opens the challenges and the question mark the rooms.
        return {{I::Home, 0}, {I::Group, 1}, {I::QuestionMark, 2}, {I::Person, 3}};
    // Listed without a default case, so compilers can warn when a new Plan is not handled.
    case Plan::Loading:
        break;
    }
    return {{I::Home, 0}, {I::Notifications, 0}, {I::Settings, 0}};
}

} // namespace

WebScreenLayout::WebScreenLayout(QWidget* parent)
    : HomeShell(VersionGate::forWideShell(), parent)
    , m_appBar(new toolkit::AppBar(this))
    , m_menu(shell_parts::iconButton(MaterialIcon::Menu, m_appBar))
    , m_stack(new QStackedLayout)
    , m_drawer(nullptr)
{
    setObjectName(QStringLiteral("WebScreenLayout"));
    toolkit::usePageBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appBar);
    column->addLayout(m_stack, 1);

    m_appBar->setAutomaticBackButton(false);
    m_appBar->setLeading(m_menu);
    m_appBar->setTitleWidget(shell_parts::barLogo(30, m_appBar), Qt::AlignLeading | Qt::AlignVCenter);
    shell_parts::followTheme(m_menu);
    // Kept out of the column layout, because the drawer sets its own geometry to cover the whole
    // shell.
    m_drawer = new WebDrawer(this);
    connect(m_menu, &QToolButton::clicked, m_drawer, &WebDrawer::open);

    m_stack->addWidget(shell_parts::centredText(QStringLiteral("Loading ...."), this));
    // Until the edition and category are known this gives the Loading buttons.
    buildAppBar(category());
    // The start steps run once the shell is in place, never inside the push or
    // resize that created it (a dialog or a page they open must land on top).
    QTimer::singleShot(0, this, &WebScreenLayout::start);
}

void WebScreenLayout::start()
{
    // A shell replaced before its first turn of the event loop starts nothing.
    if (isHidden())
        return;
    // The reload is only started here; the steps below do not wait for its result.
    velnor::spawn(fetchUserDATAStrict(QString()));
    fetchUserCountry();
    switchAnalyticsOn();
    checkForUpdates();
}

// Swaps in the buttons and pages for the current edition and category. If making the list throws,
// the old bar and content both stay. With the Loading plan the list is empty, so the bar is
// rebuilt but the content is kept.
void WebScreenLayout::rebuild()
{
    const Plan plan = planFor(editionCode(), category());
    PageList pages;
    try {
        switch (plan) {
        case Plan::Teacher: pages = homeScreenItemsTeacherWeb(); break;
        case Plan::Student: pages = homeScreenItemsWeb(); break;
        case Plan::Morocco: pages = homeScreenItems2(); break;
        case Plan::France: pages = homeScreenItems3(); break;
        case Plan::Loading: break;
        }
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching user country: ") + velnor::currentExceptionText());
        return;
    }
    buildAppBar(category());
    if (pages.isEmpty())
        return;
    showContent(makePageView(pages, this));
}

void WebScreenLayout::showContent(QWidget* content)
{
    // Removing a widget from the stack does not delete it. The deletion is deferred, so a call
    // that starts inside the old content does not destroy it while it is still running.
    while (m_stack->count() > 0) {
        QWidget* old = m_stack->widget(0);
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
}

void WebScreenLayout::buildAppBar(const QString& category)
{
    for (QToolButton* b : m_buttons)
        b->deleteLater();
    // Cleared at once, so applyButtonMargins() cannot reach buttons that are waiting for deletion.
    m_buttons.clear();
    const Plan plan = planFor(editionCode(), category);
    // Remembered for applyButtonMargins(), which runs again at each resize without working out the
    // plan.
    m_spacedButtons = plan == Plan::Teacher || plan == Plan::Student;
    for (const auto& [icon, page] : buttonsFor(plan)) {
        QToolButton* button = shell_parts::iconButton(icon, m_appBar);
        button->setProperty("page", page);
        shell_parts::followTheme(button);
        // A plain copy, because C++17 does not let a lambda capture a structured binding.
        const int target = page;
        connect(button, &QToolButton::clicked, this, [this, target] { navigationTapped(target); });
        m_appBar->addAction(button);
        m_buttons.append(button);
    }
    applyButtonMargins();
}

void WebScreenLayout::applyButtonMargins()
{
    // In the two Algerian bars each button keeps a fortieth of the window's
    // width free on each side.
    const int margin = m_spacedButtons ? width() / 40 : 0;
    for (QToolButton* b : m_buttons)
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 6px;"
                                        " margin-left: %1px; margin-right: %1px; }")
                             .arg(margin));
}

void WebScreenLayout::resizeEvent(QResizeEvent* event)
{
    HomeShell::resizeEvent(event);
    applyButtonMargins();
}
