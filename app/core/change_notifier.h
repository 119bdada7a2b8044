#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace mensurio {

// Listeners called synchronously, in the order they were added, each time the object changes.
// A listener may add or remove listeners, or change the object again, while it is called:
// a listener added during a notification is first called on the next one, and a listener
// removed during a notification is not called after its removal.
class ChangeNotifier
{
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier &) = delete;
    ChangeNotifier &operator=(const ChangeNotifier &) = delete;

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

protected:
    ~ChangeNotifier() = default;
    void notifyListeners();

private:
    struct Entry
    {
        ListenerId id;
        Listener listener;
        bool removed = false;
    };

    // A deque keeps every entry in place while listeners are added during a notification, so the
    // listener being called is never moved; removed entries are erased once no call is running.
    std::deque<Entry> m_entries;
    ListenerId m_nextId = 1;
    int m_notifyDepth = 0;
    bool m_hasRemovedEntries = false;
};

} // namespace mensurio
