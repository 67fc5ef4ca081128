/*
 * Hands out heap copies of texts and remembers the address of each until it is given back.
 * returnString adds an address, freeString removes it before the memory goes, and one mutex guards
 * both the set and the counts.
 */
#include "core_strings.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace tarnox {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_set<char*> live;
    StringCounts counts;
};

Registry& registry()
{
    // Never destroyed: a host thread may free a text during process exit.
    static auto* instance = new Registry;
    return *instance;
}

} // namespace

char* returnString(std::string_view text)
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.live.insert(copy);
    ++r.counts.returned;
    return copy;
}

void freeString(char* text)
{
    if (!text)
        return;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        // The erase decides who owns the text: if two threads free the same address, only one sees
        // 1 and reaches std::free.
        if (r.live.erase(text) == 0) {
            ++r.counts.invalidFrees;
            return;
        }
        ++r.counts.freed;
    }
    std::free(text);
}

StringCounts stringCounts()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.counts;
}

} // namespace tarnox
