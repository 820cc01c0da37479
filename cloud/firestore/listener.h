#pragma once
// Live listeners: callbacks run on the UI thread with a first snapshot, then
// one per change, or an error (after which the listener stops). A listener
// stops when its registration is destroyed or removed, or when its context
// object is destroyed.
#include "cloud/core/error.h"

#include <functional>

namespace cloud {

class DocumentSnapshot;
class QuerySnapshot;

using DocumentCallback = std::function<void(const DocumentSnapshot&)>;
using QueryCallback = std::function<void(const QuerySnapshot&)>;
using ErrorCallback = std::function<void(const Error&)>;

class ListenerRegistration {
public:
    ListenerRegistration() = default;
    explicit ListenerRegistration(std::function<void()> remover) : m_remover(std::move(remover)) {}
    ListenerRegistration(ListenerRegistration&& other) noexcept : m_remover(std::move(other.m_remover))
    {
        other.m_remover = nullptr;
    }
    ListenerRegistration& operator=(ListenerRegistration&& other) noexcept
    {
        if (this != &other) {
            remove();
            m_remover = std::move(other.m_remover);
            other.m_remover = nullptr;
        }
        return *this;
    }
    ListenerRegistration(const ListenerRegistration&) = delete;
    ListenerRegistration& operator=(const ListenerRegistration&) = delete;
    ~ListenerRegistration() { remove(); }

    void remove()
    {
        if (auto r = std::move(m_remover)) {
            m_remover = nullptr;
            r();
        }
    }
    bool isActive() const { return bool(m_remover); }

private:
    std::function<void()> m_remover;
};

} // namespace cloud
