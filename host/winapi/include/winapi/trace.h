#pragma once
// Every call of the Windows API stand-in (and of the engine's C interface) is
// recorded as a name and a text of its arguments. A Recorder collects the calls
// made while it lives; the environment variable WINAPI_TRACE_FILE appends each
// call as a line "name args" to a file, for tests that run the whole program.
#include <string>
#include <vector>

namespace winapi::trace {

struct Call {
    std::string name;
    std::string args;
};

void Record(const std::string& name, const std::string& args = {});

class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<Call> Calls() const;
    std::vector<Call> Calls(const std::string& name) const;   // only calls of that name
    int Count(const std::string& name) const;
    // Position of the first call of that name (optionally with those arguments), or -1.
    int IndexOf(const std::string& name, const std::string& args = {}) const;
    void Clear();

private:
    friend void Record(const std::string&, const std::string&);
    std::vector<Call> calls_;
    Recorder* previous_;
};

} // namespace winapi::trace
