/*
 * Gives Windows source the names it needs to build on Linux: fixed-width integer types, opaque
 * handles, structures, constants and prototypes. A window's life starts with RegisterClassW, whose
 * WNDPROC receives the messages of the windows that CreateWindowExW makes from that class.
 * GetMessageW and DispatchMessageW carry queued messages to that procedure, SendMessageW calls it
 * directly, and PostQuitMessage ends the loop. Errors travel by three routes, GetLastError, a
 * returned LSTATUS or a returned HRESULT, so a caller must check the one its function uses.
 */
#pragma once
// Linux stand-in for the part of the Windows API that the host program calls.
// Wide strings hold UTF-16 code units, one per wchar_t, exactly as on Windows;
// coordinates are physical pixels, as for a per-monitor DPI aware program.
// The implementation runs on Qt: see winapi/bridge.h.
#include <cstddef>
#include <cstdint>

#define WINAPI
#define APIENTRY
#define CALLBACK
#define _In_
#define _In_opt_

typedef int BOOL;
typedef int INT;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Must stay 32 bits wide as on Windows; a plain long has 64 bits on 64-bit Linux and would change
// structure layouts and the sign tests on HRESULT.
typedef int32_t LONG;
typedef uint32_t UINT;
typedef uint32_t ULONG;
typedef int32_t HRESULT;
typedef LONG LSTATUS;
typedef WORD ATOM;
// The pointer-sized integers can carry an address, which is how window user data and message
// parameters pass object pointers.
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
// wchar_t takes four bytes on Linux, not two, so byte counts must be computed with sizeof(WCHAR)
// and never with a literal 2.
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef BOOL* LPBOOL;

// Each handle becomes a pointer to its own incomplete struct, so the compiler rejects an HWND
// passed as an HMONITOR. The implementation completes some of these structs, such as HMONITOR__,
// to store its state behind the handle.
#define DECLARE_HANDLE(name) \
    struct name##__;         \
    typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HKEY);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HLOCAL;
// Carries no real parameter list; a caller must cast the result of GetProcAddress to the
// function's true signature before calling it.
typedef intptr_t(WINAPI* FARPROC)();

#define TRUE 1
#define FALSE 0

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW;

// WM_NCCREATE and WM_CREATE pass a pointer to this in lParam; lpCreateParams is the last argument
// of CreateWindowExW. Note the order: height before width and y before x.
typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;
typedef CREATESTRUCTW CREATESTRUCT;

// Both halves come out unsigned, so a negative coordinate packed into a message needs a cast to a
// signed 16-bit type after extraction.
#define LOWORD(l) ((WORD)(((ULONG_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((ULONG_PTR)(l)) >> 16) & 0xffff))
// Puts a in the low and b in the high 16 bits: MAKELONG(800, 600) is 0x02580320, from which LOWORD
// gives back 800 and HIWORD 600.
#define MAKELONG(a, b) ((LONG)(((WORD)(((ULONG_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((ULONG_PTR)(b)) & 0xffff))) << 16))
// The step through DWORD keeps the upper half of a 64-bit parameter zero; without it a set bit 15
// in h would be sign-extended.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Stores a 16-bit number in a pointer that must never be read as text. IS_INTRESOURCE tells the
// two apart by the bits above the low 16, and a null pointer also counts as a number.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define IDC_ARROW MAKEINTRESOURCEW(32512)

// Messages
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_CLOSE 0x0010
// Never reaches a window procedure: GetMessageW returns 0 for it, which ends the usual message
// loop.
#define WM_QUIT 0x0012
#define WM_FONTCHANGE 0x001D
// Sent before WM_CREATE, so it is the earliest usual place to tie an object to its window;
// WM_NCDESTROY is the last message and the place to untie it.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_USER 0x0400
#define WM_DPICHANGED 0x02E0
#define WM_DWMCOLORIZATIONCOLORCHANGED 0x0320

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define SIZE_RESTORED 0

// Window and class styles
#define WS_OVERLAPPED 0x00000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// The combined bits give 0x00CF0000. WS_VISIBLE is not among them, so a window made with this
// style alone starts hidden.
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_VISIBLE 0x10000000L
#define WS_CHILD 0x40000000L
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010

// Index of the one pointer-sized slot that SetWindowLongPtrW and GetWindowLongPtrW keep per window
// for the program's own use.
#define GWLP_USERDATA (-21)

#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002

// Text
#define CP_UTF8 65001
#define WC_ERR_INVALID_CHARS 0x00000080
#define MB_ERR_INVALID_CHARS 0x00000008

// Registry
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
// The RRF_ values are filter bits for the flags argument and can be combined; the REG_ values
// below are the types reported back. A DWORD is 0x10 as a filter but 4 as a type.
#define RRF_RT_REG_DWORD 0x00000010
#define RRF_RT_REG_SZ 0x00000002
#define REG_SZ 1
#define REG_DWORD 4

// Console and COM
#define ATTACH_PARENT_PROCESS ((DWORD)-1)
#define COINIT_APARTMENTTHREADED 0x2

// Results and error codes
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_UNSUPPORTED_TYPE 1630L
#define S_OK ((HRESULT)0)
// Counts as success because it is not negative; code that compares with S_OK alone would take it
// for a failure.
#define S_FALSE ((HRESULT)1)
// Bit 31 makes it negative as a 32-bit HRESULT, which is what FAILED tests; its low 16 bits, 0x57,
// are ERROR_INVALID_PARAMETER (87).
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define MAX_PATH 260

// Window classes and windows
ATOM WINAPI RegisterClassW(const WNDCLASSW* window_class);
BOOL WINAPI UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSW* window_class);
HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                            LPVOID param);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus();
HWND WINAPI SetParent(HWND child, HWND new_parent);
HWND WINAPI GetParent(HWND window);
LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index);

// Messages
BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max);
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageW(const MSG* msg);
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void WINAPI PostQuitMessage(int exit_code);

// Modules and resources
HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name);
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);
HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
HMODULE WINAPI LoadLibraryA(LPCSTR file_name);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name);
BOOL WINAPI FreeLibrary(HMODULE module);

// Monitors
HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags);
HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags);

// Registry
LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value, DWORD flags, LPDWORD type,
                            PVOID data, LPDWORD data_size);

// Console, process and errors
BOOL WINAPI AttachConsole(DWORD process_id);
BOOL WINAPI AllocConsole();
BOOL WINAPI FreeConsole();
BOOL WINAPI IsDebuggerPresent();
LPWSTR WINAPI GetCommandLineW();
HLOCAL WINAPI LocalFree(HLOCAL memory);
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// Text conversion
int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_length, LPSTR multi_byte,
                               int multi_byte_size, LPCSTR default_char, LPBOOL used_default_char);
int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_length,
                               LPWSTR wide, int wide_size);

// The program's entry, called by the small Linux main (winapi/program.h).
int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE prev_instance, LPWSTR command_line, int show_command);
