/*
 * Ties the engine's life to the native window. OnCreate builds the controller, registers plug-ins,
 * embeds the view and asks for a frame, whose callback shows the window; OnDestroy takes the
 * controller down again.
 */
#include "nimbel_window.h"

#include "plugin_registrant.h"

NimbelWindow::NimbelWindow(const NimbelProject& project) : project_(project) {}

NimbelWindow::~NimbelWindow()
{
    // By the time the base destructor calls OnDestroy, the override here is no longer reached, so
    // the controller is released now.
    view_controller_.reset();
}

bool NimbelWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;

    const RECT frame = ClientArea();
    view_controller_ =
        std::make_unique<NimbelViewController>(frame.right - frame.left, frame.bottom - frame.top, project_);
    if (!view_controller_->engine() || !view_controller_->view())
        return false;

    RegisterAllPlugins(view_controller_->engine());
    EmbedChildWindow(view_controller_->view());

    // Set before the redraw is requested, so that its frame cannot pass without showing the
    // window.
    view_controller_->SetNextFrameCallback([this] { Show(); });
    view_controller_->ForceRedraw();
    return true;
}

void NimbelWindow::OnDestroy()
{
    if (view_controller_) {
        // The member is emptied first, so messages that arrive during the teardown find no
        // controller and go to the base class.
        std::unique_ptr<NimbelViewController> controller = std::move(view_controller_);
        view_controller_ = nullptr;
        controller.reset();
    }
    Win32Window::OnDestroy();
}

LRESULT NimbelWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (view_controller_) {
        const std::optional<LRESULT> result =
            view_controller_->HandleTopLevelWindowProc(window, message, wparam, lparam);
        if (result)
            return *result;
    }

    switch (message) {
    case WM_FONTCHANGE:
        if (view_controller_)
            view_controller_->ReloadSystemFonts();
        break;
    }

    return Win32Window::HandleMessage(window, message, wparam, lparam);
}
