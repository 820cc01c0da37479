// Carries the test programs' precompiled headers (see CMakeLists.txt); never run.
int main()
{
    return 0;
}
