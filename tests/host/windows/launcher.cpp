// Helper of the Windows check.
//   launcher run <program> <code units...>   starts the program with a command line
//       made of its quoted path and the arguments, each given as hexadecimal UTF-16
//       code units separated by '.', "-" for an empty argument; exits with its code.
//   launcher resources <program>             prints the program's version texts, its
//       icon 101 and what its manifest declares, one "key=value" a line.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Each unit is parsed on its own, so a character outside the basic plane arrives as two
// surrogates: "41.20.d83d.de00" gives 'A', a space and one pair.
std::wstring Units(const wchar_t* text)
{
    std::wstring out;
    if (std::wcscmp(text, L"-") == 0)
        return out;
    const wchar_t* p = text;
    while (*p) {
        wchar_t* end = nullptr;
        out.push_back(static_cast<wchar_t>(std::wcstoul(p, &end, 16)));
        p = *end == L'.' ? end + 1 : end;
    }
    return out;
}

int Run(int argc, wchar_t** argv)
{
    // The path is quoted so that a space in it does not split the program's name; wmain has
    // checked that argv[2] exists.
    std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i) {
        const std::wstring arg = Units(argv[i]);
        // Without quotes an empty argument would vanish from the line, and one with a space would
        // become two.
        command_line += arg.empty() || arg.find(L' ') != std::wstring::npos ? L" \"" + arg + L"\"" : L" " + arg;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable data(). The null
    // environment passes on the launcher's own, so variables set for the launcher reach the
    // program.
    if (!CreateProcessW(argv[2], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start the program (%lu)\n", GetLastError());
        return 125;
    }
    // The exit code is final only after this wait; asked earlier, Windows would report
    // STILL_ACTIVE. There is no time limit.
    WaitForSingleObject(process.hProcess, INFINITE);
    // Returned as it is if the exit code cannot be read.
    DWORD code = 126;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

void PrintText(const std::vector<BYTE>& info, const wchar_t* key)
{
    std::wstring path = L"\\StringFileInfo\\040904e4\\";
    path += key;
    wchar_t* value = nullptr;
    UINT length = 0;
    // On success value points into info and is not a copy, so nothing is freed here and info must
    // outlive the print.
    if (VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) && value)
        std::printf("%ls=%ls\n", key, value);
    else
        std::printf("%ls=(missing)\n", key);
}

#pragma pack(push, 2)
// With two-byte packing an entry takes 14 bytes and the first one follows the 6-byte header
// directly, so entry i starts at 6 + 14 * i. Default alignment would put the first at 8 and make
// each 16 bytes long.
struct IconDirEntry {
    BYTE width;
    BYTE height;
    BYTE colors;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes;
    WORD id;
};
struct IconDir {
    WORD reserved;
    WORD type;
    WORD count;
    // Declared as one, but count entries lie here in the resource.
    IconDirEntry entries[1];
};
#pragma pack(pop)

int Resources(const wchar_t* program)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &handle);
    std::vector<BYTE> info(size);
    if (!size || !GetFileVersionInfoW(program, 0, size, info.data())) {
        std::printf("version=(missing)\n");
    } else {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root block holds the numeric versions, two 16-bit parts to a DWORD: 0x00010002
        // prints as 1.2.
        if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
            std::printf("FileVersionNumber=%u.%u.%u.%u\nProductVersionNumber=%u.%u.%u.%u\nFileType=%lu\n",
                        HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                        HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS),
                        HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                        HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS),
                        static_cast<unsigned long>(fixed->dwFileType));
        for (const wchar_t* key : {L"FileVersion", L"ProductVersion", L"FileDescription", L"ProductName",
                                   L"InternalName", L"OriginalFilename"})
            PrintText(info, key);
    }

    // Mapped as data, the program runs no code and its imports are not loaded; only its resources
    // can be read.
    HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        std::printf("module=(cannot load)\n");
        return 1;
    }
    // Type 14 is RT_GROUP_ICON, the directory of an icon's images.
    if (HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14))) {
        const auto* dir = static_cast<const IconDir*>(LockResource(LoadResource(module, group)));
        std::printf("icon101.images=%u\n", dir->count);
        // A width or height byte cannot hold 256, so the format stores 0 for it.
        for (WORD i = 0; i < dir->count; ++i)
            std::printf("icon101.image=%ux%u %ubit\n", dir->entries[i].width ? dir->entries[i].width : 256,
                        dir->entries[i].height ? dir->entries[i].height : 256, dir->entries[i].bit_count);
    } else {
        std::printf("icon101=(missing)\n");
    }
    if (HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const char* text = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
        // The resource has no terminating zero, so its length must come from SizeofResource.
        const std::string xml(text, SizeofResource(module, manifest));
        // A plain text search: another spelling of the same setting prints "no", as would a list
        // such as ">PerMonitorV2, PerMonitor<".
        for (const char* needle : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                                   "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                                   "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
            std::printf("manifest %s=%s\n", needle, xml.find(needle) != std::string::npos ? "yes" : "no");
    } else {
        std::printf("manifest=(missing)\n");
    }
    // dir and text point into the mapped module, so this comes after their last use.
    FreeLibrary(module);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && std::wcscmp(argv[1], L"run") == 0)
        return Run(argc, argv);
    if (argc == 3 && std::wcscmp(argv[1], L"resources") == 0)
        return Resources(argv[2]);
    std::fprintf(stderr, "usage: launcher run <program> <units...> | launcher resources <program>\n");
    return 2;
}
