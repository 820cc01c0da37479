// On Linux the program starts here and runs wWinMain on the Windows API stand-in.
#include <windows.h>

#include <winapi/program.h>

int main(int argc, char** argv)
{
    return winapi::RunProgram(argc, argv, wWinMain);
}
