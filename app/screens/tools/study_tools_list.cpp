/*
 * Builds the scrolling tools page and opens what lies behind each tile. The table from
 * toolEntries() drives the grid: an entry becomes a tile whose click calls openTool with the
 * entry's tool, and its position in the table is also the key by which toolButton finds the tile.
 * Tile colours and icons are not set while building but by applyTheme, which runs at the end of
 * the constructor and again whenever the theme changes.
 */
#include "screens/tools/study_tools_list.h"

#include "common/error.h"
#include "common/log.h"
#include "screens/studymang/task_screen.h"
#include "screens/tools/bac_timer.h"
#include "screens/dates_home/dates.h"
#include "screens/personnage/pmenu.h"
#include "screens/termes_history/termesmenu.h"
#include "screens/tools/speciality_selection_screen.h"
#include "screens/tools/tool_grid.h"
#include "screens/tools/tool_tile.h"
#include "screens/tools/tool_icons.h"
#include "screens/tools/tool_links.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "utils/session.h"
#include "widgets/ads/ad_container_banner_web.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct ToolEntry {
    StudyToolsList::Tool tool;
    QString title;
    studytools::ToolIcon icon;
};

// The rows must keep the order of StudyToolsList::Tool, because toolButton uses the enum value as
// an index: Dates has the value 3 and therefore has to be the fourth row.
QList<ToolEntry> toolEntries()
{
    using T = StudyToolsList::Tool;
    using I = studytools::ToolIcon;
    return {{T::Tasks, QStringLiteral("المهام و الانتاجية"), I::CheckBox},
            {T::Resources, QStringLiteral("مكتبة المصادر"), I::Book},
            {T::Average, QStringLiteral("حساب معدل البكالوريا"), I::Digits},
            {T::Dates, QStringLiteral("حفظ التواريخ"), I::Calendar},
            {T::Terms, QStringLiteral("حفظ المصطلحات"), I::SpeechBubble},
            {T::Personalities, QStringLiteral("حفظ الشخصيات"), I::Person}};
}

} // namespace

StudyToolsList::StudyToolsList(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("StudyToolsList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setLayoutDirection(Qt::RightToLeft);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("studyToolsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 16);
    column->setSpacing(12);

    // The advertising banner: its place takes no room while no campaign's
    // banner shows, and stays empty while nobody is signed in.
    m_bannerSlot = new QWidget(content);
    m_bannerSlot->setObjectName(QStringLiteral("adBannerSlot"));
    // The fixed vertical policy keeps the slot at the height its banner asks for, so spare room in
    // the column does not stretch it.
    m_bannerSlot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* bannerLayout = new QVBoxLayout(m_bannerSlot);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    // A banner that cannot be created with a velnor::Error costs only the slot's content: the
    // error is logged and the rest of the page is still built.
    try {
        bannerLayout->addWidget(new AdContainerBannerWeb(QStringLiteral("webbanner"), session().adManager()));
    } catch (const velnor::Error& e) {
        velnor::logLine(QStringLiteral("No advertising banner: ") + e.text());
    }
    column->addWidget(m_bannerSlot);

    m_countdown = new BacTimer(content);
    column->addWidget(m_countdown);

    auto* heading = new QLabel(QStringLiteral("ادوات دراسية"), content);
    heading->setObjectName(QStringLiteral("toolsHeading"));
    heading->setAlignment(Qt::AlignCenter);
    QFont hf = heading->font();
    hf.setPixelSize(22);
    hf.setBold(true);
    heading->setFont(hf);
    column->addWidget(heading);

    auto* grid = new ToolGrid(content);
    for (const ToolEntry& entry : toolEntries()) {
        // The wrapper's margins make the gaps between tiles, since ToolGrid places its cells edge
        // to edge.
        auto* cell = new QWidget;
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(6, 6, 6, 6);
        auto* button = new ToolTile(cell);
        button->setObjectName(QStringLiteral("toolButton"));
        button->setText(entry.title);
        // Kept on the tile so that applyTheme can redraw the icon in a new colour without going
        // back to the table.
        button->setProperty("toolIcon", int(entry.icon));
        button->setIconSize(QSize(48, 48));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setCursor(Qt::PointingHandCursor);
        QFont bf = button->font();
        bf.setPixelSize(16);
        button->setFont(bf);
        // Copied out because entry refers into a temporary list that no longer exists when the
        // tile is clicked.
        const Tool tool = entry.tool;
        connect(button, &QToolButton::clicked, this, [this, tool] { openTool(tool); });
        cellLayout->addWidget(button);
        m_buttons.append(button);
        grid->addCell(cell);
    }
    column->addWidget(grid);
    column->addStretch();

    setWidget(content);
    toolkit::usePageBackground(content);
    // Has to follow setWidget, because applyTheme puts its style sheet on widget().
    applyTheme();
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, &StudyToolsList::applyTheme);
}

void StudyToolsList::applyTheme()
{
    const toolkit::Theme& t = toolkit::theme();
    widget()->setStyleSheet(QStringLiteral("QLabel#toolsHeading { color: %1; }"
                                           "QToolButton#toolButton { background: %2; color: %1; border: none;"
                                           " border-radius: 16px; padding: 10px; }"
                                           "QToolButton#toolButton:hover { background: %3; }")
                                .arg(t.bodyLarge.name(), t.surface.name(), t.surface.lighter(125).name()));
    for (QToolButton* button : m_buttons)
        button->setIcon(studytools::toolIcon(studytools::ToolIcon(button->property("toolIcon").toInt()), t.primary));
}

QToolButton* StudyToolsList::toolButton(Tool tool) const
{
    // A value past the end of the list gives nullptr.
    return m_buttons.value(int(tool));
}

void StudyToolsList::openTool(Tool tool)
{
    // Resources opens a web link instead of a page, so it returns before a navigator is needed;
    // its case further down only completes the switch.
    if (tool == Tool::Resources) {
        studytools::openStudyResourceFolder(this);
        return;
    }
    QWidget* page = nullptr;
    switch (tool) {
    case Tool::Tasks:
        page = new TaskScreen;
        break;
    case Tool::Average:
        page = new SpecialitySelectionScreen;
        break;
    case Tool::Dates:
        page = new dates;
        break;
    case Tool::Terms:
        page = new Termesmenu(QStringList());
        break;
    case Tool::Personalities:
        page = new Pmenu(QStringList());
        break;
    case Tool::Resources:
        break;
    }
    // The page has no parent yet. Without a navigator to take it, it is deleted here, as nothing
    // else refers to it.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(page);
    else
        delete page;
}
