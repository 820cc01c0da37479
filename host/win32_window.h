#pragma once
// The program's top-level window: a DPI-scaled overlapped window that starts
// hidden, follows the user's light or dark title bar, keeps one child window
// filling its client area and ends the message loop when it is closed.
// NimbelWindow fills the hooks.
#include <windows.h>

#include <string>

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };

    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    // Creates the hidden window: origin and size are logical pixels (96 dots per
    // inch), scaled to the density of the monitor nearest to the origin.
    bool Create(const std::wstring& title, const Point& origin, const Size& size);
    bool Show();
    void Destroy();
    void SetQuitWhenClosed(bool quit_when_closed);
    void EmbedChildWindow(HWND content);
    RECT ClientArea();
    HWND GetHandle() const { return window_handle_; }

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    friend class WindowClassRegistry;

    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* GetThisFromHandle(HWND window) noexcept;
    static void ApplySystemTheme(HWND window);

    bool quit_when_closed_ = false;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
};
