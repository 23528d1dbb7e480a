/*
 * Tests the UI state object on its own, with no program windows: each test makes a fresh TUiState,
 * calls its setters and counts the resulting signals with QSignalSpy. Flags, window visibility and
 * the run state signal only on a real change, while a settings commit signals even when nothing
 * changed. Two tests also bind QAction ticks, to check that menu marks follow the state. A spy
 * records only what is emitted after it is attached, so each one is made before the calls it
 * counts.
 */
#include <QAction>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <array>

#include "ui/ui_state.h"

namespace {

using U = TUiState;

// Member pointers let one loop body drive every flag, as in (state.*f.Get)(). Name serves only the
// failure messages.
struct TFlag {
    const char* Name;
    bool (U::*Get)() const;
    void (U::*Set)(bool);
    void (U::*Changed)(bool);
};

const TFlag Flags[] = {
    {"StatusLines", &U::StatusLines, &U::SetStatusLines, &U::StatusLinesChanged},
    {"BindTerminal", &U::BindTerminal, &U::SetBindTerminal, &U::BindTerminalChanged},
    {"BindPanel", &U::BindPanel, &U::SetBindPanel, &U::BindPanelChanged},
    {"BindKeyboard", &U::BindKeyboard, &U::SetBindKeyboard, &U::BindKeyboardChanged},
    {"BindState", &U::BindState, &U::SetBindState, &U::BindStateChanged},
};

TEST(UiStateTest, EachFlagSignalsOnlyWhenItChanges)
{
    for (const TFlag& f : Flags) {
        U state;
        QSignalSpy spy(&state, f.Changed);
        // The starting value is read, not assumed, so the test holds for a flag that defaults to
        // on as well as off.
        const bool was = (state.*f.Get)();
        (state.*f.Set)(was);
        EXPECT_EQ(spy.count(), 0) << f.Name;
        (state.*f.Set)(!was);
        EXPECT_EQ((state.*f.Get)(), !was) << f.Name;
        // An assertion, since at(0) below needs a recorded signal.
        ASSERT_EQ(spy.count(), 1) << f.Name;
        EXPECT_EQ(spy.at(0).at(0).toBool(), !was) << f.Name;
        // The other flags stay as they were.
        U fresh;
        // A fresh object supplies the expected defaults; the row under test is recognised by its
        // address in the table.
        for (const TFlag& g : Flags)
            if (&g != &f) EXPECT_EQ((state.*g.Get)(), (fresh.*g.Get)()) << f.Name << " moved " << g.Name;
    }
}

// Each window's shown flag: a signal with the window, only on a change; the
// other windows and their ticks stay as they were.
TEST(UiStateTest, EachWindowSignalsOnlyWhenItsFlagChanges)
{
    for (const U::TWindowItem& item : U::WindowItems()) {
        const U::TWindow w = item.Window;
        U state;
        // Indexed by the enum's number, so the TWindow values must lie between 0 and WindowCount -
        // 1.
        std::array<QAction, U::WindowCount> ticks;
        for (const U::TWindowItem& i : U::WindowItems()) state.BindShownTick(&ticks[size_t(i.Window)], i.Window);
        QSignalSpy spy(&state, &U::ShownChanged);
        // No signal is expected here because a window starts out hidden.
        state.SetShown(w, false);
        EXPECT_EQ(spy.count(), 0) << item.Caption;
        state.SetShown(w, true);
        ASSERT_EQ(spy.count(), 1) << item.Caption;
        EXPECT_EQ(spy.at(0).at(0).value<U::TWindow>(), w) << item.Caption;
        EXPECT_TRUE(spy.at(0).at(1).toBool()) << item.Caption;
        for (const U::TWindowItem& other : U::WindowItems()) {
            const bool same = other.Window == w;
            EXPECT_EQ(state.Shown(other.Window), same) << item.Caption << " / " << other.Caption;
            EXPECT_EQ(ticks[size_t(other.Window)].isChecked(), same) << item.Caption << " / " << other.Caption;
        }
        ticks[size_t(w)].setChecked(false);   // the item's handler sets the flag, not the tick
        EXPECT_TRUE(state.Shown(w)) << item.Caption;
    }
}

TEST(UiStateTest, TickBindsBothWaysOrOnlyShowsTheFlag)
{
    U state;
    QAction both, shown;
    // With a setter the tick also writes the flag; with nullptr, as below, it only follows it.
    state.BindTick(&both, &U::BindPanel, &U::SetBindPanel, &U::BindPanelChanged);
    state.BindTick(&shown, &U::StatusLines, nullptr, &U::StatusLinesChanged);
    EXPECT_TRUE(both.isCheckable() && shown.isCheckable());
    EXPECT_EQ(both.isChecked(), state.BindPanel());
    EXPECT_EQ(shown.isChecked(), state.StatusLines());

    both.setChecked(!state.BindPanel());
    EXPECT_EQ(state.BindPanel(), both.isChecked());
    state.SetBindPanel(!state.BindPanel());
    EXPECT_EQ(both.isChecked(), state.BindPanel());

    const bool lines = state.StatusLines();
    shown.setChecked(!lines);   // the item's handler sets this flag, not the tick
    EXPECT_EQ(state.StatusLines(), lines);
    state.SetStatusLines(!lines);
    EXPECT_EQ(shown.isChecked(), !lines);
}

TEST(UiStateTest, EveryCommitSignalsTheSettingsAndTheImmediateOnesOnChange)
{
    U state;
    QSignalSpy settings(&state, &U::SettingsChanged);
    QSignalSpy bright(&state, &U::BrightnessChanged);
    QSignalSpy clear(&state, &U::ClearKeyboardBufferChanged);
    TSettings s = state.Settings();
    EXPECT_EQ(s, TSettings{});
    state.CommitSettings(s);   // unchanged: still a commit
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(bright.count(), 0);
    EXPECT_EQ(clear.count(), 0);

    s.Cycles = 50;
    s.Brightness = 10;
    // The default is true, so false is a change and must signal.
    s.ClearKeyboardBuffer = false;
    state.CommitSettings(s);
    EXPECT_EQ(state.Settings(), s);
    // Three fields changed, yet the commit adds one SettingsChanged: 1 + 1 = 2.
    EXPECT_EQ(settings.count(), 2);
    ASSERT_EQ(bright.count(), 1);
    EXPECT_EQ(bright.at(0).at(0).toInt(), 10);
    ASSERT_EQ(clear.count(), 1);
    EXPECT_FALSE(clear.at(0).at(0).toBool());

    // The new value is in Settings() at once, but the SettingsChanged count stays at 2.
    state.SetBrightness(300);   // counts at once, without a commit
    EXPECT_EQ(state.Settings().Brightness, 300);
    EXPECT_EQ(settings.count(), 2);
}

TEST(UiStateTest, RunStatesHaveTheirOwnStatusTexts)
{
    using R = U::TRunState;
    const R all[] = {R::Running, R::Stopped, R::Step, R::Slow, R::Maximum};
    for (R a : all) {
        EXPECT_TRUE(U::RunStateText(a).startsWith(QStringLiteral("  Состояние эмулятора:  ")));
        for (R b : all)
            if (a != b) EXPECT_NE(U::RunStateText(a), U::RunStateText(b));
    }
    U state;
    QSignalSpy spy(&state, &U::RunStateChanged);
    // This first call must be a change, so a new object is not in the Stopped state; the repeat
    // adds no signal.
    state.SetRunState(R::Stopped);
    state.SetRunState(R::Stopped);
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
