// Text conversion and the command line as the program reads them.
#include <windows.h>

#include <winapi/bridge.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "utils.h"

namespace {

std::wstring Units(std::initializer_list<uint32_t> units)
{
    std::wstring out;
    for (uint32_t u : units)
        out.push_back(wchar_t(u));
    return out;
}

struct WideCase {
    const char* name;
    std::wstring text;
    std::string utf8;
};

struct CommandLineCase {
    const char* name;
    std::wstring command_line;
    std::vector<std::string> arguments;
};

} // namespace

TEST(WideToUtf8, ConvertsValidTextAndEmptiesInvalidText)
{
    // One bad unit empties the whole result: 'a', D800, 'b' gives "" and not "ab". The valid pair
    // D83D DE00 is the code point 1F600, four bytes in UTF-8.
    const WideCase cases[] = {
        {"empty", L"", ""},
        {"ascii", L"velnor", "velnor"},
        {"latin", Units({'h', 0xE9, 'l', 'l', 'o'}), "h\xc3\xa9llo"},
        {"arabic", Units({0x0645, 0x0631, 0x062D, 0x0628, 0x0627}), "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"},
        {"surrogate pair", Units({'a', 0xD83D, 0xDE00}), "a\xf0\x9f\x98\x80"},
        {"unpaired high surrogate", Units({'a', 0xD800, 'b'}), ""},
        {"unpaired low surrogate", Units({0xDC00}), ""},
        {"high surrogate at the end", Units({'a', 'b', 0xDBFF}), ""},
    };
    for (const WideCase& c : cases)
        EXPECT_EQ(WideToUtf8(c.text.c_str()), c.utf8) << c.name;
    // A null pointer counts as empty text.
    EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(CommandLineArgumentsUtf8, SplitsAsWindowsDoesAndDropsOnlyTheProgramName)
{
    // An argument that cannot be converted stays as an empty string, so "end" keeps its third
    // place. In the last row two backslashes before a quote give one backslash and the quote opens
    // a quoted part, while a single backslash makes the quote a plain character.
    const CommandLineCase cases[] = {
        {"program only, quoted", L"\"C:\\Program Files\\Velnor\\velnor.exe\"", {}},
        {"program only, bare", L"velnor.exe", {}},
        {"program and blanks", L"velnor.exe   ", {}},
        {"plain and quoted", L"\"C:\\a b\\velnor.exe\" one \"two words\" \"\"", {"one", "two words", ""}},
        {"non-ASCII and an unpaired surrogate in place",
         Units({'v', '.', 'e', 'x', 'e', ' ', 'h', 0xE9, ' ', 'x', 0xD800, ' ', 'e', 'n', 'd'}),
         {"h\xc3\xa9", "", "end"}},
        {"backslashes before quotes", L"v.exe a\\\\\"b c\" d\\e \\\"q", {"a\\b c", "d\\e", "\"q"}},
    };
    for (const CommandLineCase& c : cases) {
        // Replaces the command line for the whole process, so each case sets its own before
        // reading.
        winapi::SetCommandLine(c.command_line);
        EXPECT_EQ(CommandLineArgumentsUtf8(), c.arguments) << c.name;
    }
}

// The Linux start builds the Windows command line from argv: every argument
// must come back unchanged.
TEST(CommandLineArgumentsUtf8, ArgumentsOfTheLinuxStartComeBackUnchanged)
{
    // These arguments hold what quoting has to protect: blanks, nothing at all, a quote, a
    // backslash at the end and backslashes before a quote.
    std::vector<std::string> arguments = {"/opt/velnor/velnor", "plain", "two words", "", "quote\"inside",
                                          "trailing\\", "back\\\\\"slash", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"};
    // The pointers lead into the strings of "arguments", which must stay unchanged until the
    // command line is built.
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    winapi::SetCommandLine(winapi::CommandLineFromArguments(int(argv.size()), argv.data()));
    // The first element is the program's name, which the function leaves out.
    EXPECT_EQ(CommandLineArgumentsUtf8(), std::vector<std::string>(arguments.begin() + 1, arguments.end()));
}
