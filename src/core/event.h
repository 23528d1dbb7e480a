#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

// One event of a unit and whoever listens to it, called in the order they
// were added. A unit calls it when the event happens, never on the plain
// bus-cycle path; with no listener the call is one test. A listener may add
// or remove listeners (itself too) while the event is being called: one added
// then is first called at the next event.
template <class... TArgs>
class CEvent {
public:
    using TListener = std::function<void(TArgs...)>;

    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Adds a listener; Remove with the number returned takes it off.
    int Add(TListener listener)
    {
        if (Depth == 0) Compact();
        List.push_back({++LastId, std::move(listener), false});
        ++Live;
        return LastId;
    }
    void Remove(int id)
    {
        for (TEntry& e : List)
            if (e.Id == id && !e.Removed) {
                e.Removed = true;   // a listener removed while it runs is still whole
                --Live;
                ++Dead;
            }
        if (Depth == 0) Compact();
    }
    bool Empty() const { return Live == 0; }

    void operator()(TArgs... args)
    {
        if (Live == 0) return;
        ++Depth;
        // A deque keeps its elements in place when one is added behind them.
        for (size_t i = 0, n = List.size(); i < n; ++i)
            if (!List[i].Removed) List[i].Listener(args...);
        --Depth;
        if (Depth == 0) Compact();
    }

private:
    struct TEntry {
        int Id;
        TListener Listener;
        bool Removed = false;
    };
    std::deque<TEntry> List;
    int LastId = 0;
    int Live = 0;
    int Dead = 0;
    int Depth = 0;

    void Compact()
    {
        if (Dead == 0) return;
        std::erase_if(List, [](const TEntry& e) { return e.Removed; });
        Dead = 0;
    }
};

// Listeners of several events, each taken off again when this goes: whoever
// listens keeps one and lets the units outlive it.
class CListeners {
public:
    CListeners() = default;
    CListeners(const CListeners&) = delete;
    CListeners& operator=(const CListeners&) = delete;
    ~CListeners() { Clear(); }

    template <class... TArgs, class TFn>
    void Listen(CEvent<TArgs...>& event, TFn&& listener)
    {
        const int id = event.Add(std::forward<TFn>(listener));
        Removers.push_back([&event, id] { event.Remove(id); });
    }
    // Takes every listener off, the last added first.
    void Clear()
    {
        while (!Removers.empty()) {
            Removers.back()();
            Removers.pop_back();
        }
    }

private:
    std::vector<std::function<void()>> Removers;
};
