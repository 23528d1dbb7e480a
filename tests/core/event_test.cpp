// A unit's event: every listener called, in order; taken off by number or
// when its owner goes, also from inside a call.
#include <gtest/gtest.h>

#include <string>

#include "core/event.h"

namespace {

TEST(Event, EveryListenerInTheOrderAdded)
{
    CEvent<int> e;
    std::string seen;
    EXPECT_TRUE(e.Empty());
    e(1);   // nobody listens: nothing happens
    const int a = e.Add([&](int v) { seen += "a" + std::to_string(v); });
    e.Add([&](int v) { seen += "b" + std::to_string(v); });
    EXPECT_FALSE(e.Empty());
    e(7);
    EXPECT_EQ(seen, "a7b7");
    e.Remove(a);
    e.Remove(a);   // twice: no harm
    e(2);
    EXPECT_EQ(seen, "a7b7b2");
}

TEST(Event, ListenersChangedFromInsideACall)
{
    CEvent<> e;
    std::string seen;
    int self = 0;
    self = e.Add([&] {
        seen += "s";
        e.Remove(self);                        // only once
        e.Add([&] { seen += "n"; });           // first called at the next event
    });
    e.Add([&] { seen += "t"; });
    e();
    EXPECT_EQ(seen, "st");
    e();
    EXPECT_EQ(seen, "sttn");
}

TEST(Event, ListenersGoWithTheirOwner)
{
    CEvent<> first;
    CEvent<const std::string&> second;
    int calls = 0;
    {
        CListeners l;
        l.Listen(first, [&] { ++calls; });
        l.Listen(second, [&](const std::string& s) { calls += int(s.size()); });
        first();
        second("abc");
        EXPECT_EQ(calls, 4);
    }
    EXPECT_TRUE(first.Empty());
    EXPECT_TRUE(second.Empty());
    first();
    second("abc");
    EXPECT_EQ(calls, 4);
}

}  // namespace
