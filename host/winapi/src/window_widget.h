#pragma once
// The Qt widget of a window made with CreateWindowExW. It turns Qt's events into
// the window messages the program handles: resize -> WM_SIZE, activation ->
// WM_ACTIVATE, a change of screen density -> WM_DPICHANGED, the close button ->
// WM_CLOSE (posted, as the queue delivers it), a theme change ->
// WM_DWMCOLORIZATIONCOLORCHANGED.
#include <windows.h>

#include <QWidget>

namespace winapi::detail {

class WindowWidget : public QWidget {
    Q_OBJECT
public:
    WindowWidget(HWND handle, QWidget* parent);
    int eventDepth() const { return event_depth_; }
    void watchScreen();

protected:
    bool event(QEvent* event) override;

private:
    void onScreenChanged(QScreen* screen);

    HWND handle_;
    int event_depth_ = 0;
    int dpi_ = 0;
    bool watching_ = false;
};

} // namespace winapi::detail
