#pragma once
// Console and text helpers of the program's start.
#include <string>
#include <vector>

// Opens a console of the process's own and sends the standard streams to it.
void AttachDebugConsole();

// The command-line arguments after the program name, each in UTF-8. An argument
// that is not valid UTF-16 arrives as an empty text at its place.
std::vector<std::string> CommandLineArgumentsUtf8();

// UTF-8 of a UTF-16 text; empty for a missing, empty or invalid text.
std::string WideToUtf8(const wchar_t* text);

// The folder that holds the program's executable (empty if it cannot be found).
std::wstring ProgramFolder();
