#pragma once
// The engine and its view, owned together: destroying the controller destroys
// the view, the engine and the application running in it.
#include <windows.h>

#include <nimbel/nimbel_windows.h>

#include <functional>
#include <optional>

#include "nimbel_project.h"

class NimbelViewController {
public:
    // Creates the engine from the project and a view of width x height over it.
    // On failure "Failed to create view controller." goes to standard error and
    // engine() and view() are null.
    NimbelViewController(int width, int height, const NimbelProject& project);
    ~NimbelViewController();
    NimbelViewController(const NimbelViewController&) = delete;
    NimbelViewController& operator=(const NimbelViewController&) = delete;

    NimbelDesktopEngineRef engine() const { return engine_; }
    HWND view() const { return view_; }

    void ForceRedraw();
    void ReloadSystemFonts();
    // Runs callback once, after the engine's next frame.
    void SetNextFrameCallback(std::function<void()> callback);
    // The engine's answer when it consumed the message.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    NimbelDesktopViewControllerRef controller_ = nullptr;
    NimbelDesktopEngineRef engine_ = nullptr;
    HWND view_ = nullptr;
    std::function<void()> next_frame_callback_;
};
