/*
 * Keeps a log of named calls for whoever holds a Recorder, and appends them to a file when
 * WINAPI_TRACE_FILE names one. A new Recorder takes over from the current one and hands back on
 * destruction, so nested recorders must end in reverse order. One mutex guards the current
 * recorder and the lists.
 */
#include "winapi/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace winapi::trace {
namespace {
std::mutex g_mutex;
Recorder* g_current = nullptr;
} // namespace

void Record(const std::string& name, const std::string& args)
{
    std::lock_guard lock(g_mutex);
    if (g_current)
        g_current->calls_.push_back({name, args});
    if (const char* path = std::getenv("WINAPI_TRACE_FILE"); path && *path) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s%s%s\n", name.c_str(), args.empty() ? "" : " ", args.c_str());
            std::fclose(f);
        }
    }
}

Recorder::Recorder()
{
    std::lock_guard lock(g_mutex);
    previous_ = g_current;
    g_current = this;
}

Recorder::~Recorder()
{
    std::lock_guard lock(g_mutex);
    g_current = previous_;
}

std::vector<Call> Recorder::Calls() const
{
    std::lock_guard lock(g_mutex);
    return calls_;
}

std::vector<Call> Recorder::Calls(const std::string& name) const
{
    std::vector<Call> out;
    // Calls() takes the mutex, which is not recursive, so it must not be held here.
    for (const Call& c : Calls())
        if (c.name == name)
            out.push_back(c);
    return out;
}

int Recorder::Count(const std::string& name) const
{
    return int(Calls(name).size());
}

// Empty args match a call with whatever arguments; -1 means no match.
int Recorder::IndexOf(const std::string& name, const std::string& args) const
{
    const std::vector<Call> all = Calls();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name && (args.empty() || all[i].args == args))
            return int(i);
    return -1;
}

void Recorder::Clear()
{
    std::lock_guard lock(g_mutex);
    calls_.clear();
}

} // namespace winapi::trace
