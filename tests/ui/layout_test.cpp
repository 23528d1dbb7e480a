// Every caption of every window fits its place, in the program's own faces.
#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/cpu_state_form.h"
#include "ui/debugger_form.h"
#include "ui/line_assembler.h"
#include "ui/pku_form.h"
#include "ui/about_form.h"
#include "ui/address_dialog.h"
#include "ui/dump_form.h"
#include "ui/help_form.h"
#include "ui/setup_form.h"
#include "ui/source_form.h"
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

// A field that shows a value, and the widest value it has to show.
struct TWidest {
    QWidget* Field;
    QString Text;
};

// Where a field draws its text: a line edit clips it to its contents inside
// the frame and the text margins, a label to its contents rect.
QRect TextArea(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QStyleOptionFrame o;   // as the line edit makes it for its paint
        o.initFrom(e);
        o.rect = e->contentsRect();
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        o.midLineWidth = 0;
        o.state |= QStyle::State_Sunken;
        if (e->isReadOnly()) o.state |= QStyle::State_ReadOnly;
        o.features = QStyleOptionFrame::None;
        return e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins());
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const int m = l->margin();
        return l->contentsRect().adjusted(m, m, -m, -m);
    }
    return w->rect();
}

int Distance(QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)); }

// The commonest colour of the area: the field's ground.
QRgb Ground(const QImage& img, const QRect& area)
{
    QHash<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++count[img.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto i = count.cbegin(); i != count.cend(); ++i)
        if (i.value() > most) { best = i.key(); most = i.value(); }
    return best;
}

// The box round the ink: the pixels of the area well away from the ground.
QRect InkBox(const QImage& img, const QRect& area, QRgb ground)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Distance(img.pixel(x, y), ground) > 200) box |= QRect(x, y, 1, 1);
    return box;
}

// The colour of the ink: the pixel of the area farthest from the ground.
QRgb InkColor(const QImage& img, const QRect& area, QRgb ground)
{
    QRgb ink = ground;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Distance(img.pixel(x, y), ground) > Distance(ink, ground)) ink = img.pixel(x, y);
    return ink;
}

// The ink of the text drawn alone, with nothing to cut it.
QRect WholeInk(const QFont& font, const QString& text, QRgb ink, QRgb ground)
{
    const QFontMetrics fm(font);
    QImage img(fm.horizontalAdvance(text) + 40, fm.height() + 20, QImage::Format_RGB32);
    img.fill(ground);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(QColor(ink));
    p.drawText(20, 10 + fm.ascent(), text);
    p.end();
    return InkBox(img, img.rect(), ground);
}

using TWindowOf = QWidget* (*)(TApp&);
using TFieldsOf = std::vector<TWidest> (*)(TApp&);
struct TWindowCase {
    const char* Name;
    TWindowOf Window;
    int AtLeast;   // captions the window shows at the least
    TFieldsOf Fields = nullptr;   // every field of the window with its widest value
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

// Each field shows its widest value whole: the ink painted in its text area
// is the ink of the whole text, and clear of the area's sides (a field that
// scrolls or clips its text cuts a character there). Every line edit of the
// window has its widest value in the table.
TEST_P(LayoutTest, EveryFieldShowsItsWidestValueWhole)
{
    QWidget* window = GetParam().Window(*App);
    window->show();
    QApplication::processEvents();
    const std::vector<TWidest> fields = GetParam().Fields ? GetParam().Fields(*App) : std::vector<TWidest>{};
    QSet<QWidget*> listed;
    for (const TWidest& f : fields) listed.insert(f.Field);
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(window)) continue;
        const QPoint at = e->mapTo(window, QPoint(0, 0));
        EXPECT_TRUE(listed.contains(e)) << "the line edit at " << at.x() << "," << at.y() << " has no widest value";
    }
    for (const TWidest& f : fields) {
        const std::string text = f.Text.toStdString();
        ASSERT_TRUE(f.Field->isVisibleTo(window)) << text;
        if (auto* e = qobject_cast<QLineEdit*>(f.Field)) {
            e->clearFocus();   // no cursor in the picture
            e->setText(f.Text);
        } else if (auto* l = qobject_cast<QLabel*>(f.Field)) {
            l->setText(f.Text);
        } else {
            FAIL() << text << ": neither a line edit nor a label";
        }
        QApplication::processEvents();
        const QRect area = TextArea(f.Field);
        const QImage img = f.Field->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb ground = Ground(img, area);
        const QRect ink = InkBox(img, area, ground);
        ASSERT_FALSE(ink.isNull()) << text << ": nothing painted";
        const QRect whole = WholeInk(f.Field->font(), f.Text, InkColor(img, area, ground), ground);
        EXPECT_GE(ink.width(), whole.width() - 1) << text << " is cut: " << ink.width() << " px of ink for "
                                                  << whole.width() << " in a text area of " << area.width();
        EXPECT_GE(ink.height(), whole.height() - 1) << text << " is cut: " << ink.height() << " px high for "
                                                    << whole.height();
        EXPECT_GT(ink.left(), area.left()) << text << " touches the left side of its text area";
        EXPECT_LT(ink.right(), area.right()) << text << " touches the right side of its text area";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutTest,
    ::testing::Values(TWindowCase{"Main", [](TApp& f) -> QWidget* { return f.MainForm; }, 0},
                      TWindowCase{"Terminal", [](TApp& f) -> QWidget* { return f.TerminalForm; }, 2},
                      TWindowCase{"Panel", [](TApp& f) -> QWidget* { return f.PKUForm; }, 30},
                      TWindowCase{"Keyboard", [](TApp& f) -> QWidget* { return f.KeyboardForm; }, 7},
                      TWindowCase{"State", [](TApp& f) -> QWidget* { return f.CPUStateForm; }, 30,
                                  [](TApp& f) {
                                      TCPUStateForm* w = f.CPUStateForm;
                                      const QString byte = QStringLiteral("FFh 255"), word = QStringLiteral("FFFFh 65535");
                                      std::vector<TWidest> v;
                                      for (auto* e : {w->EditA, w->EditB, w->EditC, w->EditD, w->EditE, w->EditH,
                                                      w->EditL, w->EditF, w->EditCR, w->EditDBus})
                                          v.push_back({e, byte});
                                      for (auto* e : {w->EditPC, w->EditSP, w->EditBC, w->EditDE, w->EditHL, w->EditABus})
                                          v.push_back({e, word});
                                      for (QLabel* b : {w->StaticSf, w->StaticZf, w->Static5f, w->StaticACf,
                                                        w->Static3f, w->StaticPf, w->Static1f, w->StaticCYf})
                                          v.push_back({b, QStringLiteral("0")});
                                      return v;
                                  }},
                      TWindowCase{"Dump", [](TApp& f) -> QWidget* { return f.DumpForm; }, 3},
                      TWindowCase{"Debugger", [](TApp& f) -> QWidget* { return f.DebuggerForm; }, 20,
                                  [](TApp& f) {
                                      TDebuggerForm* w = f.DebuggerForm;
                                      w->PointTabs->setCurrentIndex(1);   // the watchpoints' range fields
                                      std::vector<TWidest> v;
                                      for (int r = 0; r < TDebuggerForm::RegCount; ++r)
                                          v.push_back({w->RegEdits[size_t(r)], r >= TDebuggerForm::RSP
                                                                                   ? QStringLiteral("FFFFh")
                                                                                   : QStringLiteral("FFh")});
                                      // The address fields take a label too: "PRINT+10" is the widest they are made for.
                                      v.push_back({w->GoEdit, QStringLiteral("PRINT+10")});
                                      for (QWidget* e : {(QWidget*)w->WatchFirst, (QWidget*)w->WatchLast})
                                          v.push_back({e, QStringLiteral("BUF+100")});
                                      v.push_back({w->LineAssembler->AddressEdit, QStringLiteral("LOOP+10")});
                                      v.push_back({w->LineAssembler->TextEdit, QStringLiteral("LXI SP,STACK+100h")});
                                      return v;
                                  }},
                      TWindowCase{"Source", [](TApp& f) -> QWidget* { return f.SourceForm; }, 6},
                      TWindowCase{"Settings", [](TApp& f) -> QWidget* { return f.SetupForm; }, 5,
                                  [](TApp& f) { return std::vector<TWidest>{{f.SetupForm->CyclesEdit, QStringLiteral("9999")}}; }},
                      TWindowCase{"Help", [](TApp& f) -> QWidget* { return f.HelpForm; }, 5},
                      TWindowCase{"About", [](TApp& f) -> QWidget* { return f.AboutForm; }, 1},
                      TWindowCase{"AddressRange", [](TApp& f) -> QWidget* {
                          auto* d = new TAddressDialog(TAddressDialog::TKind::Range, QStringLiteral("Сохранение программы"),
                                                       QStringLiteral("Область памяти: начало,конец (например 2000,20FF):"),
                                                       QString(), f.MainForm);
                          QTest::keyClicks(d->Edit, "2");   // the widest problem is said
                          return d;
                      }, 4, [](TApp& f) {
                          std::vector<TWidest> v;
                          for (auto* d : f.MainForm->findChildren<TAddressDialog*>())
                              v.push_back({d->Edit, QStringLiteral("FFFF,FFFF")});
                          return v;
                      }}),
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
