/*
 * Drives the study tools page with simulated clicks and checks what it shows, which page each tool
 * opens and what happens to a link. The page tests share one fixture, which keeps the navigator,
 * the preference file, the clock and the page. A press goes through the tool list's own button and
 * then lets the event queue run, so the navigator's top page can be examined right after it. Links
 * are tested through the helper directly, with either the snack bar history and the log or a
 * recording handler as witness. The column arithmetic of the grid is tested apart, without
 * navigator or page.
 */
#include "common/log.h"
#include "screens/studymang/task_screen.h"
#include "screens/tools/bac_timer.h"
#include "screens/dates_home/dates.h"
#include "screens/personnage/pmenu.h"
#include "screens/termes_history/termesmenu.h"
#include "screens/tools/speciality_selection_screen.h"
#include "screens/tools/study_tools_list.h"
#include "screens/tools/study_tools_page.h"
#include "screens/tools/tool_grid.h"
#include "screens/tools/tool_links.h"
#include "screens/tools/tool_tile.h"
#include "tools_test_support.h"
#include "toolkit/theme.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using Tool = StudyToolsList::Tool;

namespace {

// Receives the addresses handed to the system's handler.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Has to be a slot: QDesktopServices looks the method up by its name, "open", and hands it the
    // QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

struct ToolsPageFixture : toolstest::ToolsFixture {
    // Null until SetUp has pushed the page.
    StudyToolsPage* page = nullptr;
    void SetUp() override
    {
        // The base goes first: it points the preferences at the temporary file, so the specialty
        // written next lands there, and it is stored before the page is built.
        ToolsFixture::SetUp();
        prefs().setString("specialty", QStringLiteral("رياضيات"));
        page = push(new StudyToolsPage);
    }
    void press(Tool tool)
    {
        // A real mouse click on the button, so its own signal path is tested; settling afterwards
        // gives the new page time to reach the top of the navigator.
        QTest::mouseClick(page->list()->toolButton(tool), Qt::LeftButton);
        toolstest::settle();
    }
};

} // namespace

TEST_F(ToolsPageFixture, ShowsTheCountdownTheHeadingAndSixToolsInOrder)
{
    StudyToolsList* list = page->list();
    ASSERT_NE(list->bannerSlot(), nullptr);
    EXPECT_EQ(list->bannerSlot()->height(), 0) << "the banner's place stays empty";
    ASSERT_NE(list->countdown(), nullptr);
    EXPECT_EQ(list->findChild<QLabel*>("toolsHeading")->text(), QStringLiteral("ادوات دراسية"));
    QStringList titles;
    for (Tool t : {Tool::Tasks, Tool::Resources, Tool::Average, Tool::Dates, Tool::Terms, Tool::Personalities})
        titles << list->toolButton(t)->text();
    EXPECT_EQ(titles, QStringList({"المهام و الانتاجية", "مكتبة المصادر", "حساب معدل البكالوريا", "حفظ التواريخ",
                                   "حفظ المصطلحات", "حفظ الشخصيات"}));

    QSet<QByteArray> pictures;   // each tool has its own picture
    for (Tool t : {Tool::Tasks, Tool::Resources, Tool::Average, Tool::Dates, Tool::Terms, Tool::Personalities}) {
        const QImage image = list->toolButton(t)->icon().pixmap(48, 48).toImage();
        // QByteArray copies the pixels, so the set compares picture contents and does not depend
        // on the image, which is gone after each round. Two tools with the same picture would
        // leave fewer than six entries.
        pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), 6);
}

TEST_F(ToolsPageFixture, FollowsTheThemeInForce)
{
    // A copy, since the theme manager is shared by the whole process and the old theme must be put
    // back at the end.
    const toolkit::Theme before = toolkit::theme();
    auto buttonFill = [&] {
        QToolButton* b = page->list()->toolButton(Tool::Average);
        // Samples one pixel in the middle of the button's width, 6 px below its top edge, where
        // the fill is expected to show.
        return b->grab().toImage().pixelColor(b->width() / 2, 6);
    };
    EXPECT_EQ(buttonFill(), before.surface);

    toolkit::Theme light = before;
    light.dark = false;
    light.surface = QColor(0xF0, 0xE0, 0xD0);
    light.background = Qt::white;
    toolkit::ThemeManager::instance().setTheme(light);
    toolstest::settle();
    EXPECT_EQ(buttonFill(), light.surface);
    // The checks above are EXPECTs, which do not stop the test, so the old theme returns even
    // after a mismatch.
    toolkit::ThemeManager::instance().setTheme(before);
}

TEST_F(ToolsPageFixture, ToolButtonsOpenTheirToolsOnTop)
{
    press(Tool::Tasks);
    // topPageAs casts with qobject_cast, so a page of another class on top gives null and fails
    // here.
    EXPECT_NE(topPageAs<TaskScreen>(), nullptr);
    nav.pop();
    toolstest::settle();

    press(Tool::Average);
    EXPECT_NE(topPageAs<SpecialitySelectionScreen>(), nullptr);
    nav.pop();
    toolstest::settle();
    EXPECT_EQ(nav.topPage(), page);
}

TEST_F(ToolsPageFixture, RevisionToolsOpenTheirMenus)
{
    press(Tool::Dates);
    EXPECT_NE(topPageAs<dates>(), nullptr);
    nav.pop();
    toolstest::settle();
    press(Tool::Terms);
    EXPECT_NE(topPageAs<Termesmenu>(), nullptr);
    nav.pop();
    toolstest::settle();
    press(Tool::Personalities);
    EXPECT_NE(topPageAs<Pmenu>(), nullptr);
    nav.pop();
    toolstest::settle();
    // Each pop took away just the menu its press had opened, so the tools page is on top again.
    EXPECT_EQ(nav.topPage(), page);
}

TEST_F(ToolsPageFixture, ALinkThatCannotBeOpenedSaysSo)
{
    for (const char* address : {"", "not a link", "http://exa mple.com/bad"}) {
        SCOPED_TRACE(address);
        // History and log capture start anew for each address, so the list comparison below means
        // exactly one message, and a log line from an earlier round cannot satisfy the check.
        toolkit::clearSnackBarHistory();
        velnor::LogCapture log;
        EXPECT_FALSE(studytools::openLink(page, QString::fromUtf8(address)));
        EXPECT_EQ(toolkit::snackBarHistory(), QStringList({studytools::cannotOpenLinkText()}));
        EXPECT_TRUE(log.contains(QStringLiteral("Could not launch ") + QString::fromUtf8(address)));
    }

    toolkit::clearSnackBarHistory();
    press(Tool::Resources);   // no folder address is set yet
    EXPECT_EQ(toolkit::snackBarHistory(), QStringList({QStringLiteral("تعذر فتح الرابط")}));
    EXPECT_EQ(nav.topPage(), page);
}

TEST_F(ToolsPageFixture, AWebLinkGoesToTheSystemHandler)
{
    UrlRecorder recorder;
    // While this handler is set, https addresses go to the recorder and no browser is started.
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    const QString address = QStringLiteral("https://files.example.org/s/study-resources");
    EXPECT_TRUE(studytools::openLink(page, address));
    // The handler is registered for the whole process, so it is taken out before other tests run.
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(recorder.opened, QList<QUrl>({QUrl(address)}));
    EXPECT_TRUE(toolkit::snackBarHistory().isEmpty());
}

TEST(ToolGrid, ColumnsFitCellsOfAtMost230Pixels)
{
    ToolGrid grid;
    for (int i = 0; i < 6; ++i)
        grid.addCell(new QWidget);
    struct Case {
        int width;
        int columns;
        int height;
    };
    // The columns are the width divided by 230, rounded up, and the height is 150 for each row the
    // six cells need. A width of 461 gives 3 columns, so 2 rows and 300; 1400 gives 7 columns, so
    // one row and 150.
    const Case cases[] = {{200, 1, 900}, {230, 1, 900}, {231, 2, 450}, {460, 2, 450},
                          {461, 3, 300}, {920, 4, 300}, {1400, 7, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(grid.columnsFor(c.width), c.columns);
        EXPECT_EQ(grid.heightForWidth(c.width), c.height);
        grid.resize(c.width, c.height);
        const auto cells = grid.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* cell : cells) {
            EXPECT_LE(cell->width(), 230);
            EXPECT_EQ(cell->height(), 150);
        }
    }
}

TEST_F(ToolsPageFixture, AtNarrowWidthsEveryToolTitleIsShownWhole)
{
    // Long after the start: the countdown has its widest values.
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)));
    for (int width : {320, 360, 800}) {
        SCOPED_TRACE(width);
        nav.resize(width, 900);
        // Ticks the countdown by hand so that its labels take their values from the clock set
        // above before they are measured.
        page->list()->findChild<BacTimer*>()->tick();
        toolstest::settle();
        EXPECT_EQ(page->list()->horizontalScrollBar()->maximum(), 0) << "nothing stands out sideways";
        for (const QLabel* value : page->list()->findChildren<QLabel*>("countdownValue")) {
            SCOPED_TRACE(value->text().toStdString());
            EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), value->width());
        }
        for (int t = 0; t < 6; ++t) {
            // The cast relies on the six tools having the enumerator values 0 to 5.
            auto* tile = qobject_cast<ToolTile*>(page->list()->toolButton(Tool(t)));
            ASSERT_NE(tile, nullptr);
            SCOPED_TRACE(tile->text().toStdString());
            const QString drawn = tile->drawnText();
            // Turning the line breaks back into spaces must give the full title; a break inside a
            // word or a shortened text would differ.
            EXPECT_EQ(QString(drawn).replace(QLatin1Char('\n'), QLatin1Char(' ')), tile->text())
                << "broken between words, nothing left out";
            for (const QString& line : drawn.split(QLatin1Char('\n')))
                EXPECT_LE(tile->fontMetrics().horizontalAdvance(line), tile->width() - 20) << line.toStdString();
        }
    }
}

#include "study_tools_page_test.moc"
