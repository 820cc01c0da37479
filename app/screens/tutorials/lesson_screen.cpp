#include "screens/tutorials/lesson_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "toolkit/dialogs.h"
#include "toolkit/progress_indicator.h"
#include "widgets/video_web_view.h"

#include <QGridLayout>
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
    m_text = new QLabel(QStringLiteral("LOADING ..."));
    m_text->setObjectName(QStringLiteral("loadingText"));
    m_text->setStyleSheet(QStringLiteral("color: white; font-size: 20pt;"));
    stack->addWidget(m_text, 0, 0, Qt::AlignCenter);
    m_spinner = new toolkit::CircularProgressIndicator;
    stack->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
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
    QPointer<VideoWebView> view(m_windowsController);
    const QString link = m_lesson.link;
    std::optional<WebViewError> error;
    try {
        co_await view->initialize();
        if (!view)
            co_return;
        co_await view->loadUrl(link);
    } catch (const WebViewError& e) {
        error = e;
    }
    if (!self || !view)
        co_return;
    m_loading = false;
    if (error) {
        velnor::logLine(QStringLiteral("Error initializing Windows WebView: ") + error->message);
        redraw();
        const QString text = QStringLiteral("Failed to load WebView on Windows. Code: ") + error->code
            + QStringLiteral(", Message: ") + error->message;
        Q_EMIT webViewFailed();
        QTimer::singleShot(0, this, [self, text] {
            if (self)
                velnor::spawn(toolkit::showMessageDialog(self, QStringLiteral("Error"), text, QStringLiteral("OK")));
        });
        co_return;
    }
    m_ready = true;
    redraw();
    Q_EMIT webViewReady();
}
