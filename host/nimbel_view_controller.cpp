/*
 * Wraps the engine's C interface in an owning object. The constructor creates the engine and then
 * the controller over it, and the other methods do nothing useful unless both succeeded. Frame
 * callbacks travel through a stored std::function, since the C interface takes only a function
 * pointer and a user pointer.
 */
#include "nimbel_view_controller.h"

#include <iostream>
#include <string>
#include <vector>

NimbelViewController::NimbelViewController(int width, int height, const NimbelProject& project)
{
    // These pointers borrow the strings held by project, so it must stay unchanged during the
    // create calls below.
    std::vector<const char*> arguments;
    for (const std::string& argument : project.arguments())
        arguments.push_back(argument.c_str());

    NimbelDesktopEngineProperties properties{};
    properties.assets_path = project.assets_path().c_str();
    properties.icu_data_path = project.icu_data_path().c_str();
    properties.app_library_path = project.app_library_path().c_str();
    properties.entry_point = project.entry_point().c_str();
    properties.entry_point_argc = static_cast<int>(arguments.size());
    properties.entry_point_argv = arguments.empty() ? nullptr : arguments.data();

    NimbelDesktopEngineRef engine = NimbelDesktopEngineCreate(&properties);
    if (engine)
        controller_ = NimbelDesktopViewControllerCreate(width, height, engine);
    // With no controller to own it, an engine that was already created has to be destroyed here.
    if (!controller_) {
        if (engine)
            NimbelDesktopEngineDestroy(engine);
        std::cerr << "Failed to create view controller." << std::endl;
        return;
    }
    engine_ = NimbelDesktopViewControllerGetEngine(controller_);
    view_ = NimbelDesktopViewGetHWND(NimbelDesktopViewControllerGetView(controller_));
}

NimbelViewController::~NimbelViewController()
{
    if (controller_)
        NimbelDesktopViewControllerDestroy(controller_);
}

void NimbelViewController::ForceRedraw()
{
    if (controller_)
        NimbelDesktopViewControllerForceRedraw(controller_);
}

void NimbelViewController::ReloadSystemFonts()
{
    if (engine_)
        NimbelDesktopEngineReloadSystemFonts(engine_);
}

void NimbelViewController::SetNextFrameCallback(std::function<void()> callback)
{
    if (!engine_)
        return;
    // A second call before the frame replaces the callback that was waiting.
    next_frame_callback_ = std::move(callback);
    NimbelDesktopEngineSetNextFrameCallback(
        engine_,
        [](void* user_data) {
            // The lambda captures nothing, so it converts to a plain function pointer; the object
            // arrives as user_data.
            auto* self = static_cast<NimbelViewController*>(user_data);
            // Moved out before it runs, so that a callback may set the next one without losing it
            // when this one ends.
            std::function<void()> callback = std::move(self->next_frame_callback_);
            self->next_frame_callback_ = nullptr;
            if (callback)
                callback();
        },
        this);
}

std::optional<LRESULT> NimbelViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                                      LPARAM lparam)
{
    if (!controller_)
        return std::nullopt;
    LRESULT result = 0;
    if (NimbelDesktopViewControllerHandleTopLevelWindowProc(controller_, window, message, wparam, lparam, &result))
        return result;
    // No value means the caller should handle the message itself.
    return std::nullopt;
}
