/*
 * Calls listeners by index and puts off erasing entries until no notification is running.
 */
#include "change_notifier.h"

#include <algorithm>
#include <utility>

namespace mensurio {

ChangeNotifier::ListenerId ChangeNotifier::addListener(Listener listener)
{
    const ListenerId id = m_nextId++;
    m_entries.push_back({ id, std::move(listener) });
    return id;
}

void ChangeNotifier::removeListener(ListenerId id)
{
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &entry) {
        return entry.id == id && !entry.removed;
    });
    if (entry == m_entries.end())
        return;
    if (m_notifyDepth > 0) {
        // Erasing now could destroy the function being called and would shift the indices of the
        // running loops.
        entry->removed = true;
        m_hasRemovedEntries = true;
    } else {
        m_entries.erase(entry);
    }
}

void ChangeNotifier::notifyListeners()
{
    // Listeners added during the loop land at or past this count, so this pass leaves them out.
    const std::size_t count = m_entries.size();
    ++m_notifyDepth;
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_entries[i].removed)
            m_entries[i].listener();
    }
    // A nested notification must not erase, since the outer loop still uses its indices.
    if (--m_notifyDepth == 0 && m_hasRemovedEntries) {
        std::erase_if(m_entries, [](const Entry &entry) { return entry.removed; });
        m_hasRemovedEntries = false;
    }
}

} // namespace mensurio
