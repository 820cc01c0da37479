#pragma once
// The top-level window that hosts the engine: it creates the engine and its view
// with the window, registers the plug-ins, shows itself once the engine has
// drawn its first frame and offers every message to the engine first.
#include <memory>

#include "nimbel_project.h"
#include "nimbel_view_controller.h"
#include "win32_window.h"

class NimbelWindow : public Win32Window {
public:
    explicit NimbelWindow(const NimbelProject& project);
    ~NimbelWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    NimbelProject project_;
    std::unique_ptr<NimbelViewController> view_controller_;
};
