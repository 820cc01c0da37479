// The stub engine of the Windows check: the engine's C interface in plain Win32.
// It records what the host asks of it to the trace (stub_trace.h), reports the
// density STUB_ENGINE_DPI (144 unless set), draws a "frame" by a posted message
// and calls the next-frame callback after it. STUB_ENGINE_FAIL=engine or =view
// makes that creation fail. With STUB_CLOSE_WHEN_SHOWN set, once the host has
// shown its window the stub records the window's rectangle, tells it a font was
// installed and closes it as the user would.
//
// To see the host's own calls of the Windows API, the stub replaces a few
// entries of the program's import table when it is loaded (before wWinMain).
#include <windows.h>

#include <dwmapi.h>

#include <nimbel/nimbel_windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "stub_trace.h"

// Created by NimbelDesktopEngineCreate and owned by the caller until a view controller is made
// with it; destroying that controller then deletes it too.
struct NimbelDesktopEngineState {
    NimbelDesktopVoidCallback frame_callback = nullptr;
    void* frame_user_data = nullptr;
    // One slot per plug-in name. Map nodes do not move, so a slot's address stays valid as a
    // registrar until the engine is deleted.
    std::map<std::string, int> registrars;
};

struct NimbelDesktopViewState {
    HWND window = nullptr;
};

struct NimbelDesktopViewControllerState {
    NimbelDesktopEngineState* engine = nullptr;
    NimbelDesktopViewState view;
    // Hidden top-level window that is the view's parent until the host moves the view into its own
    // window.
    HWND parking = nullptr;
};

namespace {

constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kAfterShowMessage = WM_APP + 2;
// Also the name by which TracedShowWindow finds the view among the children of the host's window.
const wchar_t kViewClass[] = L"STUB_NIMBEL_VIEW";

// The variable holds one name and must match it exactly, so a run can fail the engine or the view
// but not both.
bool Failing(const char* what)
{
    const char* fail = std::getenv("STUB_ENGINE_FAIL");
    return fail && std::strcmp(fail, what) == 0;
}

// Hexadecimal keeps each argument a single word in the trace, whatever spaces or non-ASCII bytes
// it has: "a b" becomes 612062. Null and empty both become "-".
std::string Hex(const char* text)
{
    if (!text || !*text)
        return "-";
    std::string out;
    char buffer[3];
    // Read as unsigned, since a negative char would be widened to ffffffe9 and cut to "ff" by the
    // buffer.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        std::snprintf(buffer, sizeof buffer, "%02x", *p);
        out += buffer;
    }
    return out;
}

// --- The program's imports, observed ---------------------------------------

decltype(&CreateWindowExW) g_create_window = nullptr;
// Each pointer is filled by Redirect just before the matching import is replaced, so a traced
// function finds its original set when the program calls it.
decltype(&ShowWindow) g_show_window = nullptr;
decltype(&DwmSetWindowAttribute) g_dwm_set = nullptr;
decltype(&PostQuitMessage) g_post_quit = nullptr;
decltype(&CoUninitialize) g_co_uninitialize = nullptr;
decltype(&SetParent) g_set_parent = nullptr;

HWND WINAPI TracedCreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Only windows without a parent are recorded. The stub's own calls do not come through here,
    // because Redirect changes the program's table and not this library's.
    if (!parent)
        StubTrace("CreateWindowExW %d %d %d %d", x, y, width, height);
    return g_create_window(ex_style, class_name, title, style, x, y, width, height, parent, menu, instance, param);
}

BOOL WINAPI TracedShowWindow(HWND window, int command)
{
    StubTrace("ShowWindow %d", command);
    // The window is shown first, so that the message posted below finds it in its final place.
    // Being posted, it is handled once the host's message loop runs.
    const BOOL result = g_show_window(window, command);
    if (std::getenv("STUB_CLOSE_WHEN_SHOWN"))
        PostMessageW(FindWindowExW(window, nullptr, kViewClass, nullptr), kAfterShowMessage, 0, 0);
    return result;
}

HRESULT WINAPI TracedDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    // Records the first four bytes of the attribute, or 0 when the value is null or shorter than
    // that. The real call gets the arguments unchanged.
    DWORD v = 0;
    if (value && size >= sizeof(DWORD))
        std::memcpy(&v, value, sizeof v);
    StubTrace("DwmSetWindowAttribute %lu %lu", static_cast<unsigned long>(attribute), static_cast<unsigned long>(v));
    return g_dwm_set(window, attribute, value, size);
}

void WINAPI TracedPostQuitMessage(int code)
{
    StubTrace("PostQuitMessage %d", code);
    g_post_quit(code);
}

HWND WINAPI TracedSetParent(HWND child, HWND parent)
{
    StubTrace("SetParent");
    return g_set_parent(child, parent);
}

void WINAPI TracedCoUninitialize()
{
    StubTrace("CoUninitialize");
    g_co_uninitialize();
}

// Walks the import table of the running program in memory, finds the entry for name under dll and
// puts replacement in its place, keeping the old address in original. An import that is not there
// leaves original untouched. Only calls made through the program's own table are redirected.
template <typename Function>
void Redirect(const char* dll, const char* name, Function replacement, Function* original)
{
    // A null name gives the program's module, not this library. The handle is its base address, to
    // which the offsets in the headers are added.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return;
    // A descriptor with a zero Name ends the table.
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); import->Name;
         ++import) {
        // The case of a library's name differs between import tables, so it is ignored here;
        // function names are compared exactly.
        if (_stricmp(reinterpret_cast<char*>(base + import->Name), dll) != 0)
            continue;
        auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        // The loader overwrites FirstThunk with addresses, while OriginalFirstThunk still leads to
        // the names. Both lists have the same order and are walked in step.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (import->OriginalFirstThunk ? import->OriginalFirstThunk : import->FirstThunk));
        for (; names->u1.AddressOfData; ++names, ++thunk) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(by_name->Name), name) != 0)
                continue;
            DWORD protection;
            // The table may lie in read-only memory, so the page is made writable for the swap and
            // then gets its old protection back.
            VirtualProtect(&thunk->u1.Function, sizeof(void*), PAGE_READWRITE, &protection);
            *original = reinterpret_cast<Function>(thunk->u1.Function);
            thunk->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&thunk->u1.Function, sizeof(void*), protection, &protection);
        }
    }
}

void ObserveProgram()
{
    Redirect("user32.dll", "CreateWindowExW", &TracedCreateWindowExW, &g_create_window);
    Redirect("user32.dll", "ShowWindow", &TracedShowWindow, &g_show_window);
    Redirect("user32.dll", "PostQuitMessage", &TracedPostQuitMessage, &g_post_quit);
    Redirect("user32.dll", "SetParent", &TracedSetParent, &g_set_parent);
    Redirect("dwmapi.dll", "DwmSetWindowAttribute", &TracedDwmSetWindowAttribute, &g_dwm_set);
    Redirect("ole32.dll", "CoUninitialize", &TracedCoUninitialize, &g_co_uninitialize);
}

// --- The view ------------------------------------------------------------------

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null while the window is being created, since the engine is attached only after
    // CreateWindowExW has returned.
    auto* engine = reinterpret_cast<NimbelDesktopEngineState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kFrameMessage:
        if (engine) {
            StubTrace("frame");
            NimbelDesktopVoidCallback callback = engine->frame_callback;
            void* user_data = engine->frame_user_data;
            // Cleared before the call, so the callback runs once and may set a new one for the
            // next frame without losing it.
            engine->frame_callback = nullptr;
            engine->frame_user_data = nullptr;
            if (callback)
                callback(user_data);
        }
        return 0;
    case kAfterShowMessage: {
        // Reaches the host's window only after the host has made the view its child; before that
        // the root is the parking window.
        HWND root = GetAncestor(window, GA_ROOT);
        RECT r{};
        GetWindowRect(root, &r);
        // Position, then size: a rectangle from (10, 20) to (810, 620) is recorded as "window 10
        // 20 800 600".
        StubTrace("window %ld %ld %ld %ld visible=%d", r.left, r.top, r.right - r.left, r.bottom - r.top,
                  IsWindowVisible(root) ? 1 : 0);
        // Sent, so the host has dealt with the font change before the close is queued. The close
        // is posted and reaches the host through its message loop.
        SendMessageW(root, WM_FONTCHANGE, 0, 0);
        PostMessageW(root, WM_CLOSE, 0, 0);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    // Must run once only: a second pass would save the traced functions as the originals, and each
    // would then call itself without end.
    if (reason == DLL_PROCESS_ATTACH)
        ObserveProgram();
    return TRUE;
}

extern "C" {

NimbelDesktopEngineRef NimbelDesktopEngineCreate(const NimbelDesktopEngineProperties* properties)
{
    // The count comes first, then each argument in hexadecimal: "--a" and an empty one give
    // "EngineCreate 2 2d2d61 -".
    std::string line = "EngineCreate " + std::to_string(properties->entry_point_argc);
    for (int i = 0; i < properties->entry_point_argc; ++i)
        line += " " + Hex(properties->entry_point_argv[i]);
    StubTrace("%s", line.c_str());
    // Checked after the trace, so a creation made to fail is still recorded with its arguments.
    if (Failing("engine"))
        return nullptr;
    return new NimbelDesktopEngineState;
}

// For an engine that no view controller has taken over; one that has a controller is deleted with
// it.
bool NimbelDesktopEngineDestroy(NimbelDesktopEngineRef engine)
{
    StubTrace("EngineDestroy");
    delete engine;
    return true;
}

NimbelDesktopViewControllerRef NimbelDesktopViewControllerCreate(int width, int height, NimbelDesktopEngineRef engine)
{
    StubTrace("ViewControllerCreate %d %d", width, height);
    // A failure here leaves the engine alone, so it still belongs to the caller.
    if (!engine || Failing("view"))
        return nullptr;
    WNDCLASSW view_class{};
    view_class.lpfnWndProc = ViewProc;
    view_class.hInstance = GetModuleHandleW(nullptr);
    view_class.lpszClassName = kViewClass;
    // The result is not needed: registering the class again fails and the first registration goes
    // on serving.
    RegisterClassW(&view_class);
    auto* controller = new NimbelDesktopViewControllerState;
    controller->engine = engine;
    // A WS_CHILD window cannot be created without a parent, and the host's window is not known
    // here.
    controller->parking = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
    controller->view.window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                              controller->parking, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
    return controller;
}

void NimbelDesktopViewControllerDestroy(NimbelDesktopViewControllerRef controller)
{
    StubTrace("ViewControllerDestroy");
    if (!controller)
        return;
    // Destroying the host's window destroys its children, so the view may be gone already. The
    // parking window is not among them and is destroyed separately.
    if (IsWindow(controller->view.window))
        DestroyWindow(controller->view.window);
    DestroyWindow(controller->parking);
    // The view goes before the engine, because ViewProc uses the engine pointer stored in the
    // window.
    delete controller->engine;
    delete controller;
}

NimbelDesktopEngineRef NimbelDesktopViewControllerGetEngine(NimbelDesktopViewControllerRef controller)
{
    return controller ? controller->engine : nullptr;
}

// The view is a part of the controller, so the pointer is valid only until the controller is
// destroyed.
NimbelDesktopViewRef NimbelDesktopViewControllerGetView(NimbelDesktopViewControllerRef controller)
{
    return controller ? &controller->view : nullptr;
}

HWND NimbelDesktopViewGetHWND(NimbelDesktopViewRef view)
{
    return view ? view->window : nullptr;
}

// The frame is only queued here, so a callback set after this call but before the message is
// handled still runs with it.
void NimbelDesktopViewControllerForceRedraw(NimbelDesktopViewControllerRef controller)
{
    StubTrace("ForceRedraw");
    if (controller)
        PostMessageW(controller->view.window, kFrameMessage, 0, 0);
}

// False tells the host that the message was not handled, so its own handling goes on.
bool NimbelDesktopViewControllerHandleTopLevelWindowProc(NimbelDesktopViewControllerRef, HWND, UINT, WPARAM, LPARAM,
                                                         LRESULT*)
{
    return false;
}

NimbelDesktopPluginRegistrarRef NimbelDesktopEngineGetPluginRegistrar(NimbelDesktopEngineRef engine,
                                                                      const char* plugin_name)
{
    StubTrace("registrar %s", plugin_name);
    if (!engine || !plugin_name)
        return nullptr;
    // Creates the slot on first use, so the same name gets the same registrar again. The address
    // serves only as a non-null handle.
    int& slot = engine->registrars[plugin_name];
    return reinterpret_cast<NimbelDesktopPluginRegistrarRef>(&slot);
}

void NimbelDesktopEngineSetNextFrameCallback(NimbelDesktopEngineRef engine, NimbelDesktopVoidCallback callback,
                                             void* user_data)
{
    StubTrace("SetNextFrameCallback");
    if (!engine)
        return;
    // One callback is kept at a time; a later one replaces one that has not run yet.
    engine->frame_callback = callback;
    engine->frame_user_data = user_data;
}

void NimbelDesktopEngineReloadSystemFonts(NimbelDesktopEngineRef)
{
    StubTrace("ReloadSystemFonts");
}

UINT NimbelDesktopGetDpiForMonitor(HMONITOR monitor)
{
    const char* dpi = std::getenv("STUB_ENGINE_DPI");
    // 144 is 150% of the usual 96. Text that is not a number gives 0.
    const UINT value = dpi ? UINT(std::atoi(dpi)) : 144;
    StubTrace("GetDpiForMonitor %s %u", monitor ? "monitor" : "none", value);
    return value;
}

void NimbelDesktopResyncOutputStreams(void)
{
    StubTrace("ResyncOutputStreams");
}

} // extern "C"
