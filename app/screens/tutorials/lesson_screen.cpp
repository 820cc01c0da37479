/*
 * Stacks a web view and a waiting column in one grid cell and switches between them as the player
 * starts. The constructor builds both and spawns initializeWindowsWebView(), which awaits the
 * load, sets m_loading and m_ready, and calls redraw() before it emits the outcome. The flags
 * alone decide what is visible, so they must be set before redraw().
 */
#include "screens/tutorials/lesson_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/tutorials/web_view_start.h"
#include "toolkit/dialogs.h"
#include "toolkit/progress_indicator.h"
#include "widgets/video_web_view.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

LessonScreen::LessonScreen(Lesson lesson, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_lesson(std::move(lesson))
{
    setObjectName(QStringLiteral("LessonScreen"));
    setTitle(m_lesson.name);
    auto* body = new QWidget;
    auto* stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    m_windowsController = new VideoWebView;
    m_windowsController->hide();
    stack->addWidget(m_windowsController, 0, 0);
    // The progress indicator stands above the text, not over it.
    auto* waiting = new QWidget;
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->addStretch(1);
    m_spinner = new toolkit::CircularProgressIndicator;
    waitingColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_text = new QLabel(QStringLiteral("LOADING ..."));
    m_text->setObjectName(QStringLiteral("loadingText"));
    m_text->setStyleSheet(QStringLiteral("color: white; font-size: 20pt;"));
    m_text->setLayoutDirection(Qt::LeftToRight);   // an English text: its dots stay after it
    waitingColumn->addWidget(m_text, 0, Qt::AlignHCenter);
    waitingColumn->addStretch(1);
    // The column stays above the web view even after its children are hidden; without this
    // attribute it would take the clicks meant for the player.
    waiting->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(waiting, 0, 0);
    setBody(body);
    velnor::spawn(initializeWindowsWebView(), QStringLiteral("Error initializing Windows WebView"));
}

void LessonScreen::redraw()
{
    m_windowsController->setVisible(m_ready);
    m_text->setVisible(!m_ready);
    m_spinner->setVisible(m_loading);
}

QCoro::Task<> LessonScreen::initializeWindowsWebView()
{
    QPointer<LessonScreen> self(this);
    // Page and view are watched separately, as either may be destroyed while the load is awaited.
    QPointer<VideoWebView> view(m_windowsController);
    const QString link = m_lesson.link;
    QCoro::Task<std::optional<WebViewError>> starting = web_view_start::initializeAndLoad(view, link);
    const std::optional<WebViewError> error = co_await std::move(starting);
    if (!self || !view)
        co_return;
    m_loading = false;
    if (error) {
        // With m_ready still false, the spinner goes but the text stays and the web view remains
        // hidden.
        redraw();
        Q_EMIT webViewFailed();
        web_view_start::reportFailure(this, *error);
        co_return;
    }
    m_ready = true;
    redraw();
    Q_EMIT webViewReady();
}
