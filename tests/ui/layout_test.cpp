// Every caption of every window fits its place, in the program's own faces.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/cpu_state_form.h"
#include "ui/debugger_form.h"
#include "ui/pku_form.h"
#include "ui/about_form.h"
#include "ui/address_dialog.h"
#include "ui/dump_form.h"
#include "ui/help_form.h"
#include "ui/setup_form.h"
#include "ui_fixture.h"
#include "ui/keyboard_form.h"
#include "ui/terminal_form.h"

#include <cmath>

namespace {

struct TCaption {
    QWidget* W;
    QString Text;
};

// The widgets of `window` that show a line of text: labels and buttons with a caption.
std::vector<TCaption> Captions(QWidget* window)
{
    std::vector<TCaption> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && (qobject_cast<QPushButton*>(b) || b->isCheckable()))
            text = b->text();   // the keyboard's keys paint their own fitted labels
        if (!text.trimmed().isEmpty()) out.push_back({w, text});
    }
    return out;
}

QRect InWindow(QWidget* w, QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// Where the caption's text is drawn in its widget, as tight as its ink.
QRect Ink(const TCaption& c)
{
    QWidget* w = c.W;
    const QFontMetrics fm(w->font());
    QRect area = w->contentsRect();
    Qt::Alignment align = Qt::AlignCenter;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        align = l->alignment();
    } else if (qobject_cast<QPushButton*>(w) == nullptr) {   // a check box or radio button
        const int indicator = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
                            + w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        area.setLeft(area.left() + indicator);
        align = Qt::AlignLeft | Qt::AlignVCenter;
    }
    if (c.Text.contains(QLatin1Char('\n'))) return fm.boundingRect(area, int(align), c.Text);
    const QRect line = QStyle::alignedRect(Qt::LeftToRight, align, QSize(fm.horizontalAdvance(c.Text), fm.height()), area);
    return fm.tightBoundingRect(c.Text).translated(line.left(), line.top() + fm.ascent());
}

// The caption is drawn whole: a label or box is as wide as its size hint; a
// push button (whose hint is padded to a style's least width) holds its text within its frame.
bool Whole(const TCaption& c)
{
    if (auto* b = qobject_cast<QPushButton*>(c.W))
        return QFontMetrics(b->font()).horizontalAdvance(c.Text)
                   + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) <= b->width();
    return c.W->width() >= c.W->sizeHint().width();
}

using TWindowOf = QWidget* (*)(TApp&);
struct TWindowCase {
    const char* Name;
    TWindowOf Window;
    int AtLeast;   // captions the window shows at the least
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<TWindowCase> {};

TEST_P(LayoutTest, EveryCaptionIsInsideWholeAndApart)
{
    App->TerminalForm->ShowStatusLine(true);
    QWidget* window = GetParam().Window(*App);
    window->show();
    QApplication::processEvents();
    const std::vector<TCaption> captions = Captions(window);
    EXPECT_GE(int(captions.size()), GetParam().AtLeast);
    for (const TCaption& c : captions) {
        const std::string text = c.Text.toStdString();
        EXPECT_TRUE(window->rect().contains(InWindow(c.W, window))) << text << " leaves the window";
        EXPECT_TRUE(c.W->parentWidget()->rect().contains(c.W->geometry())) << text << " leaves its frame";
        EXPECT_TRUE(Whole(c)) << text << " is cut: " << c.W->width() << " px for " << c.W->sizeHint().width();
    }
    for (size_t i = 0; i < captions.size(); ++i)
        for (size_t j = i + 1; j < captions.size(); ++j) {
            QWidget* a = captions[i].W;
            QWidget* b = captions[j].W;
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QRect inkA = Ink(captions[i]).translated(a->mapTo(window, QPoint(0, 0)));
            const QRect inkB = Ink(captions[j]).translated(b->mapTo(window, QPoint(0, 0)));
            EXPECT_FALSE(inkA.intersects(inkB))
                << captions[i].Text.toStdString() << " / " << captions[j].Text.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutTest,
    ::testing::Values(TWindowCase{"Main", [](TApp& f) -> QWidget* { return f.MainForm; }, 0},
                      TWindowCase{"Terminal", [](TApp& f) -> QWidget* { return f.TerminalForm; }, 2},
                      TWindowCase{"Panel", [](TApp& f) -> QWidget* { return f.PKUForm; }, 30},
                      TWindowCase{"Keyboard", [](TApp& f) -> QWidget* { return f.KeyboardForm; }, 7},
                      TWindowCase{"State", [](TApp& f) -> QWidget* { return f.CPUStateForm; }, 30},
                      TWindowCase{"Dump", [](TApp& f) -> QWidget* { return f.DumpForm; }, 3},
                      TWindowCase{"Debugger", [](TApp& f) -> QWidget* { return f.DebuggerForm; }, 20},
                      TWindowCase{"Settings", [](TApp& f) -> QWidget* { return f.SetupForm; }, 5},
                      TWindowCase{"Help", [](TApp& f) -> QWidget* { return f.HelpForm; }, 5},
                      TWindowCase{"About", [](TApp& f) -> QWidget* { return f.AboutForm; }, 1},
                      TWindowCase{"AddressRange", [](TApp& f) -> QWidget* {
                          return new TAddressDialog(TAddressDialog::TKind::Range, QStringLiteral("Сохранение программы"),
                                                    QStringLiteral("Область памяти: начало,конец (например 2000,20FF):"),
                                                    QString(), f.MainForm);
                      }, 4}),
    [](const ::testing::TestParamInfo<TWindowCase>& i) { return std::string(i.param.Name); });


// Each lamp's or switch's caption stands centred over it. A word that names
// two controls (the panel's "ост", "чт", "зап") is matched with the nearest.
TEST_F(UiTest, EveryLampAndSwitchCaptionIsCentredOverIt)
{
    using P = CPanel;
    QWidget* panel = App->PKUForm->Face;
    const auto lampOf = [](int l) { return TPKUFace::LampRect(P::TLamp(l)); };
    const auto switchOf = [this](int s) { return App->PKUForm->Switch(P::TSwitch(s))->geometry(); };
    struct TWord { QWidget* Window; const char* Text; QRect Control; };
    std::vector<TWord> words;
    const char* const top[] = {"м1", "чт", "зап", "стек", "ост", "ппр", "ввод", "вывод", "ож", "зан", "рпр", "пр"};
    for (int i = 0; i < 12; ++i) words.push_back({panel, top[i], lampOf(P::LM1 + i)});
    const char* const left[] = {"сброс", "тест", "стоп", "пуск", "пульта", "прер", "адр"};
    for (int i = 0; i < 7; ++i) words.push_back({panel, left[i], switchOf(P::ResetSwitch - i)});
    words.push_back({panel, "ком с", switchOf(P::PanelCommandSwitch)});
    words.push_back({panel, "ост", switchOf(P::StopAtAddressSwitch)});
    words.push_back({panel, "по", switchOf(P::StopAtAddressSwitch)});
    const char* const right[] = {"зу", "чт", "авт"};
    for (int i = 0; i < 3; ++i) words.push_back({panel, right[i], switchOf(P::IoSwitch - i)});
    const char* const below[] = {"зх", "увв", "зап", "одн", "вп"};
    for (int i = 0; i < 5; ++i) words.push_back({panel, below[i], switchOf(P::CaptureSwitch - i)});
    TKeyboardForm* kb = App->KeyboardForm;
    const std::pair<const char*, QWidget*> lamps[] = {{"рус", kb->LRus}, {"лат", kb->LLat}, {"ар", kb->LAr},
                                                       {"кр", kb->LKr},   {"пд", kb->LPd},   {"фф", kb->LFf},
                                                       {"св", kb->LSv}};
    for (const auto& [text, l] : lamps) words.push_back({kb, text, InWindow(l, kb)});
    TCPUStateForm* state = App->CPUStateForm;
    const char* const flags[] = {"S", "Z", ".", "AC", ".", "P", ".", "CY"};
    QLabel* const boxes[] = {state->StaticSf, state->StaticZf, state->Static5f, state->StaticACf,
                             state->Static3f, state->StaticPf, state->Static1f, state->StaticCYf};
    for (int i = 0; i < 8; ++i) words.push_back({state, flags[i], InWindow(boxes[i], state)});
    ASSERT_EQ(words.size(), 12u + 7 + 3 + 3 + 5 + 7 + 8);

    for (const TWord& w : words) {
        const double centre = w.Control.center().x() + 0.5;
        double best = 1e9;
        for (const TCaption& c : Captions(w.Window)) {
            if (c.Text != QString::fromUtf8(w.Text)) continue;
            const QRect ink = Ink(c).translated(c.W->mapTo(w.Window, QPoint(0, 0)));
            const double off = ink.left() + ink.width() / 2.0 - centre;
            if (std::abs(off) < std::abs(best)) best = off;
        }
        EXPECT_LE(std::abs(best), 2.0) << w.Text << " stands " << best << " px off the centre of its control";
    }
}

}  // namespace
