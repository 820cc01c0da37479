#pragma once
// One lesson's video: the video library's player page in an embedded web
// view, "LOADING ..." until it is ready. A web view that cannot start or load
// the page says so in an "Error" dialog; the page stays open.
#include "models/tutorial.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>

class QLabel;
class VideoWebView;

class LessonScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit LessonScreen(Lesson lesson, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isReady() const { return m_ready; }
    QLabel* loadingText() const { return m_text; }

Q_SIGNALS:
    void webViewFailed();
    void webViewReady();

private:
    QCoro::Task<> initializeWindowsWebView();
    void redraw();

    Lesson m_lesson;
    bool m_loading = true;
    bool m_ready = false;
    VideoWebView* m_windowsController = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_spinner = nullptr;
};
