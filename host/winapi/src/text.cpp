// Text conversion and the process command line, with Windows' own rules.
#include <shellapi.h>
#include <windows.h>

#include "state.h"
#include "winapi/bridge.h"
#include "winapi/trace.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Counts the units before the terminating zero; text must not be null.
size_t WideLength(const wchar_t* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Decodes UTF-16 code units; false at an unpaired surrogate or a unit above 0xFFFF.
bool DecodeUtf16(const wchar_t* text, size_t length, std::u32string& out, bool strict)
{
    for (size_t i = 0; i < length; ++i) {
        const uint32_t unit = uint32_t(text[i]);
        char32_t cp;
        if (unit > 0xFFFF) {
            if (strict)
                return false;
            cp = kReplacement;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The last unit has no successor; the 0 used instead lies outside 0xDC00 to 0xDFFF, so
            // a high surrogate at the end counts as unpaired.
            const uint32_t next = i + 1 < length ? uint32_t(text[i + 1]) : 0;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each half carries ten bits: 0xD83D 0xDE00 becomes 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600.
                cp = char32_t(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
            } else {
                if (strict)
                    return false;
                // The unit after it is not used up and gets its own turn: 0xD83D 0x41 gives U+FFFD
                // and then A.
                cp = kReplacement;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (strict)
                return false;
            cp = kReplacement;
        } else {
            cp = char32_t(unit);
        }
        out.push_back(cp);
    }
    return true;
}

// Picks the shortest form for the code point. U+20AC takes three bytes: 0xE0 | 0x2 = 0xE2, then
// 0x82 and 0xAC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Decodes UTF-8; false at an invalid sequence when strict, else U+FFFD in its place.
bool DecodeUtf8(const unsigned char* s, size_t length, std::u32string& out, bool strict)
{
    size_t i = 0;
    while (i < length) {
        const unsigned char b = s[i];
        int extra;
        char32_t cp;
        // The smallest value a sequence of this length may carry; a lower one is an overlong form,
        // such as 0xC0 0x80 for U+0000.
        char32_t min;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            if (strict)
                return false;
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool ok = true;
        size_t j = 1;
        for (; ok && j <= size_t(extra); ++j) {
            // The bounds test comes first, so a sequence cut off by the end of the input fails
            // without a read past it.
            if (i + j >= length || (s[i + j] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + j] & 0x3F);
        }
        // Well-formed bytes can still carry a forbidden value: 0xED 0xA0 0x80 adds up to 0xD800, a
        // surrogate.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            if (strict)
                return false;
            out.push_back(kReplacement);
            // Only the first byte is passed over, so no valid byte behind it is lost: 0xE2 0x82
            // 0x41 gives U+FFFD twice and then A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return true;
}

// Guards g_command_line and g_command_line_set together.
std::mutex g_command_line_mutex;
std::wstring g_command_line;
// Tells a line that was set to an empty text from one not built yet.
bool g_command_line_set = false;

std::wstring CommandLineOfProcess()
{
    QFile f(QStringLiteral("/proc/self/cmdline"));
    std::vector<std::string> args;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        for (const QByteArray& a : all.split('\0'))
            args.push_back(a.toStdString());
        // Each argument ends in a zero byte, so the split leaves one empty piece after the last.
        // Only that piece is dropped; empty arguments before it stay.
        if (!args.empty() && args.back().empty())
            args.pop_back();
    }
    // The pointers go into the strings of args, which must not change until the call below
    // returns.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return winapi::CommandLineFromArguments(int(argv.size()), argv.data());
}

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
void AppendQuoted(std::wstring& out, const std::wstring& arg)
{
    // Backslashes alone need no quotes, as they are plain text unless a quote follows. An empty
    // argument needs them, or it would vanish between the blanks.
    const bool needs_quotes = arg.empty() || arg.find_first_of(L" \t\"") != std::wstring::npos;
    if (!needs_quotes) {
        out += arg;
        return;
    }
    out += L'"';
    // Backslashes are held back and counted until the next character shows whether they stand
    // before a quote.
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A backslash and a quote become three backslashes and a quote: two for the backslash, one
        // to keep the quote literal.
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled to keep it from being read
    // as a literal one.
    out.append(backslashes * 2, L'\\');
    out += L'"';
}

} // namespace

// Builds the whole result before it measures or copies, so a failed call leaves multi_byte
// untouched. Only UTF-8 is accepted.
int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_length, LPSTR multi_byte,
                               int multi_byte_size, LPCSTR default_char, LPBOOL used_default_char)
{
    if (code_page != CP_UTF8 || !wide || wide_length == 0 || multi_byte_size < 0 || default_char
        || used_default_char || (flags & ~DWORD(WC_ERR_INVALID_CHARS))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With a negative length the terminator is converted and counted too; with an explicit one the
    // output ends in a zero only if the input does.
    const size_t length = wide_length < 0 ? WideLength(wide) + 1 : size_t(wide_length);
    std::u32string code_points;
    if (!DecodeUtf16(wide, length, code_points, flags & WC_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    std::string utf8;
    for (char32_t cp : code_points)
        AppendUtf8(utf8, cp);
    // Size 0 asks for the number of bytes needed, so multi_byte may be null here.
    if (multi_byte_size == 0)
        return int(utf8.size());
    if (!multi_byte || utf8.size() > size_t(multi_byte_size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(multi_byte, utf8.data(), utf8.size());
    return int(utf8.size());
}

// Works like WideCharToMultiByte in the other direction. The result counts UTF-16 units, one in
// each wchar_t, so a code point from 0x10000 up counts as two.
int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_length,
                               LPWSTR wide, int wide_size)
{
    if (code_page != CP_UTF8 || !multi_byte || multi_byte_length == 0 || wide_size < 0
        || (flags & ~DWORD(MB_ERR_INVALID_CHARS))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = multi_byte_length < 0 ? std::strlen(multi_byte) + 1 : size_t(multi_byte_length);
    std::u32string code_points;
    if (!DecodeUtf8(reinterpret_cast<const unsigned char*>(multi_byte), length, code_points,
                    flags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    std::wstring utf16;
    for (char32_t cp : code_points) {
        if (cp >= 0x10000) {
            // For U+1F600 the remainder is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower
            // ten, 0x200, give 0xDE00.
            utf16 += wchar_t(0xD800 + ((cp - 0x10000) >> 10));
            utf16 += wchar_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            utf16 += wchar_t(cp);
        }
    }
    if (wide_size == 0)
        return int(utf16.size());
    if (!wide || utf16.size() > size_t(wide_size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(utf16.begin(), utf16.end(), wide);
    return int(utf16.size());
}

// Builds the line on the first call unless SetCommandLine came before. The pointer goes into
// g_command_line, so callers must not free it, and it holds until SetCommandLine puts in another
// text.
LPWSTR WINAPI GetCommandLineW()
{
    std::lock_guard lock(g_command_line_mutex);
    if (!g_command_line_set) {
        g_command_line = CommandLineOfProcess();
        g_command_line_set = true;
    }
    return g_command_line.data();
}

// Splits as Windows does: the program name ends at its closing quote or the first
// blank; later arguments follow the backslash and quote rules.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR command_line, int* count)
{
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> args;
    if (!command_line || !*command_line) {
        wchar_t path[4096];
        const DWORD n = GetModuleFileNameW(nullptr, path, 4096);
        args.emplace_back(path, n);
    } else {
        const wchar_t* s = command_line;
        std::wstring arg;
        // Backslashes have no special role in the program name; a quote after one still ends it.
        if (*s == L'"') {
            ++s;
            while (*s && *s != L'"')
                arg += *s++;
            if (*s)
                ++s;
        } else {
            while (*s && !IsSpace(*s))
                arg += *s++;
        }
        args.push_back(arg);
        while (IsSpace(*s))
            ++s;
        arg.clear();
        // True once an argument has begun, even if none of its characters are kept: a final pair
        // of quotes yields an empty argument, trailing blanks yield none.
        bool pending = *s != 0;
        // 1 inside a quoted stretch, where blanks belong to the argument, and 0 outside.
        int quotes = 0;
        size_t backslashes = 0;
        while (*s) {
            if (IsSpace(*s) && quotes == 0) {
                args.push_back(arg);
                arg.clear();
                backslashes = 0;
                while (IsSpace(*s))
                    ++s;
                pending = *s != 0;
                continue;
            }
            if (*s == L'\\') {
                // Stored as plain text for now; if a quote follows the run, the surplus is cut off
                // again.
                arg += *s++;
                ++backslashes;
                continue;
            }
            if (*s == L'"') {
                if (backslashes % 2 == 0) {
                    // An even run stands for half as many backslashes, and the quote only opens or
                    // closes a stretch.
                    arg.resize(arg.size() - backslashes / 2);
                    ++quotes;
                } else {
                    // An odd run makes the quote literal: of three backslashes 3 / 2 + 1 = 2 go
                    // and one stays.
                    arg.resize(arg.size() - backslashes / 2 - 1);
                    arg += L'"';
                }
                ++s;
                backslashes = 0;
                while (*s == L'"') {
                    // The third quote counted is literal and ends the stretch: "a""b" opens at 1,
                    // reaches 2 and 3 after the a, and gives a"b.
                    if (++quotes == 3) {
                        arg += L'"';
                        quotes = 0;
                    }
                    ++s;
                }
                if (quotes == 2)
                    quotes = 0;
                continue;
            }
            arg += *s++;
            backslashes = 0;
        }
        if (pending)
            args.push_back(arg);
    }

    // One block holds the pointer table with its closing null and then the texts, so a single
    // LocalFree releases everything.
    size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
    for (const std::wstring& a : args)
        bytes += (a.size() + 1) * sizeof(wchar_t);
    auto* block = static_cast<char*>(std::malloc(bytes));
    auto** argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<wchar_t*>(block + (args.size() + 1) * sizeof(LPWSTR));
    for (size_t i = 0; i < args.size(); ++i) {
        argv[i] = text;
        std::copy(args[i].begin(), args[i].end(), text);
        text += args[i].size();
        *text++ = 0;
    }
    argv[args.size()] = nullptr;
    *count = int(args.size());
    return argv;
}

// Pairs with the malloc in CommandLineToArgvW; a null result is how LocalFree reports success.
HLOCAL WINAPI LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}

namespace winapi {

// A negative length means up to the terminator. Units are narrowed singly because wchar_t can be
// wider than 16 bits; surrogate pairs stay two units.
QString ToQString(const wchar_t* text, qsizetype length)
{
    if (!text)
        return {};
    const size_t n = length < 0 ? WideLength(text) : size_t(length);
    std::u16string units;
    units.reserve(n);
    for (size_t i = 0; i < n; ++i)
        units.push_back(char16_t(text[i]));
    return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

std::wstring ToWide(const QString& text)
{
    std::wstring out;
    out.reserve(size_t(text.size()));
    for (QChar c : text)
        out.push_back(wchar_t(c.unicode()));
    return out;
}

void SetCommandLine(const std::wstring& command_line)
{
    std::lock_guard lock(g_command_line_mutex);
    g_command_line = command_line;
    g_command_line_set = true;
}

std::wstring CommandLineFromArguments(int argc, char** argv)
{
    auto widen = [](const char* s) {
        std::wstring w;
        if (!s || !*s)
            return w;
        // The first call measures and the second fills. The -1 makes both include the terminator,
        // which the last resize drops.
        const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
        if (n <= 0)
            return w;
        w.resize(size_t(n));
        MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
        w.resize(size_t(n - 1));
        return w;
    };
    std::wstring line;
    // The program name does not go through AppendQuoted, because CommandLineToArgvW takes its
    // backslashes literally.
    line += L'"';
    line += widen(argc > 0 ? argv[0] : "");
    line += L'"';
    for (int i = 1; i < argc; ++i) {
        line += L' ';
        AppendQuoted(line, widen(argv[i]));
    }
    return line;
}

} // namespace winapi
