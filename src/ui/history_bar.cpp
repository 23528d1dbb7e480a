/*
 * Steps the machine back through its recorded history from three buttons and their shortcut keys.
 * Each handler asks History to go back and passes the outcome to Went, which either emits Moved or
 * shows a reason and emits Said. The event filter starts the history when the surrounding window
 * is shown and stops it when that window is hidden. The extent label changes only through Refresh,
 * so the owner must call it as the machine runs.
 */
#include "ui/history_bar.h"

#include "ui/application_key.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <cmath>

#include "core/hex.h"
#include "core/hex_parse.h"

namespace {

QString Decimal(double v)
{
    // QString::number ignores the locale and writes a point, so the replacement is reliable: 8.2
    // gives "8,2".
    return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

// The parent must already sit in its final window, because the filter that starts and stops the
// history is installed on the window found here. Without a parent no filter is installed.
THistoryBar::THistoryBar(CMachine& machine, CHistory& history, QWidget* parent)
    : QWidget(parent), M(machine), History(history)
{
    const auto action = [this](QKeySequence keys, void (THistoryBar::*handler)()) {
        return ApplicationKey(this, keys, handler);
    };
    BackCycleAction = action(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), &THistoryBar::BackCycleClick);
    BackInstructionAction = action(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7), &THistoryBar::BackInstructionClick);
    BackToWriteAction = action(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9), &THistoryBar::BackToWriteClick);
    const auto button = [this](const QString& caption, const QString& tip, void (THistoryBar::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(tip);
        // The buttons can be reached with Tab, but a click does not take the focus from the widget
        // that has it.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    // The keys in the tips: the row stays as narrow as the steps above it.
    BackCycleButton = button(QStringLiteral("Цикл назад"), QStringLiteral("Вернуться на один цикл шины [Ctrl+Shift+F6]"),
                             &THistoryBar::BackCycleClick);
    BackInstructionButton = button(QStringLiteral("Команда назад"),
                                   QStringLiteral("Вернуться к началу предыдущей команды [Ctrl+Shift+F7]"),
                                   &THistoryBar::BackInstructionClick);
    BackToWriteButton = button(QStringLiteral("Назад до записи..."),
                               QStringLiteral("Вернуться к последнему циклу, записавшему адрес или метку "
                                              "или изменившему регистр [Ctrl+Shift+F9]"),
                               &THistoryBar::BackToWriteClick);
    Extent = new QLabel(this);
    Message = new QLabel(this);
    Message->setWordWrap(true);
    Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette red = Message->palette();
    red.setColor(QPalette::WindowText, QColor(160, 0, 0));
    Message->setPalette(red);
    Extent->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    for (QPushButton* b : {BackCycleButton, BackInstructionButton, BackToWriteButton}) column->addWidget(b);
    column->addWidget(Extent);
    column->addWidget(Message, 1);
    // The history is kept while the debugger window is shown, whichever page is in front.
    if (parent) parent->window()->installEventFilter(this);
    // Kept as a replaceable function so that the question can be answered without a dialog.
    // Cancelling gives an empty string, which BackToWriteClick takes as "do nothing".
    AskTarget = [this] {
        return QInputDialog::getText(this, QStringLiteral("Назад до записи"),
                                     QStringLiteral("Адрес (hex) или метка — к последней записи в него;\n"
                                                    "регистр (A, B, C, D, E, H, L, F, SP, PC) — к последнему его изменению:"));
    };
}

QString THistoryBar::ExtentText(double seconds, uint64_t cycles)
{
    QString count;
    // Large counts are rounded to the nearest unit: 84 300 000 gives "84 М", 12 345 gives "12 К",
    // and 999 999 still falls in the second case and gives "1000 К". Below 10 000 the exact number
    // is shown.
    if (cycles >= 1'000'000) count = QStringLiteral("%1 М циклов").arg(std::llround(double(cycles) / 1e6));
    else if (cycles >= 10'000) count = QStringLiteral("%1 К циклов").arg(std::llround(double(cycles) / 1e3));
    else {
        // Russian picks the noun by the last digit, except that 11 to 14 take the plural: 21
        // "цикл", 3 "цикла", 5 "циклов", but 112 "циклов", since 112 % 100 is 12.
        const uint64_t tens = cycles % 100, ones = cycles % 10;
        const char* word = tens >= 11 && tens <= 14 ? "циклов" : ones == 1 ? "цикл" : ones >= 2 && ones <= 4 ? "цикла" : "циклов";
        count = QStringLiteral("%1 %2").arg(cycles).arg(QString::fromUtf8(word));
    }
    return QStringLiteral("история: %1 с, %2").arg(Decimal(seconds), count);
}

// The order decides ambiguous input: "A" to "F" are registers and never hex digits, and a label
// wins over an address spelled the same way. An empty `label` function skips the label step.
std::optional<THistoryBar::TTarget> THistoryBar::ParseTarget(
    const QString& text, const std::function<std::optional<uint16_t>(const QString&)>& label)
{
    // The position in this array is cast to TInputRegister, so the order must match that
    // enumeration.
    static const std::array<const char*, 10> Names = {"A", "B", "C", "D", "E", "H", "L", "F", "SP", "PC"};
    const QString t = text.trimmed();
    for (size_t r = 0; r < Names.size(); ++r)
        if (t.compare(QLatin1String(Names[r]), Qt::CaseInsensitive) == 0) return TTarget{{}, TInputRegister(r)};
    if (label)
        if (const auto a = label(t)) return TTarget{*a, {}};
    if (const auto a = ParseHexAddress(t.toStdString())) return TTarget{*a, {}};
    return std::nullopt;
}

QString THistoryBar::WhyNot() const
{
    if (!History.On()) return QStringLiteral("История ведётся, только пока открыт отладчик.");
    // The depth is capacity times spacing in cycles, cut down to whole millions by the integer
    // division.
    return QStringLiteral("Дальше назад истории нет: она начинается с цикла %1 — с открытия отладчика, "
                          "последнего «Перезапуска» или загрузки состояния, и хранит не более %2 М циклов.")
        .arg(History.Oldest())
        .arg(History.Capacity() * History.Spacing() / 1'000'000);
}

// The common end of every step back. Only the presence of `cycle` counts, not its value. Without
// one, `none` is put before the general reason when given; with one, the old message is cleared
// before Moved is emitted.
void THistoryBar::Went(std::optional<uint64_t> cycle, const QString& none)
{
    if (!cycle) {
        Message->setText(none.isEmpty() ? WhyNot() : none + QLatin1Char(' ') + WhyNot());
        emit Said();
        return;
    }
    Message->clear();
    emit Moved();
}

void THistoryBar::BackCycleClick() { Went(History.BackCycle(), {}); }

void THistoryBar::BackInstructionClick() { Went(History.BackInstruction(), {}); }

void THistoryBar::BackToWriteClick()
{
    if (!AskTarget) return;
    const QString text = AskTarget();
    if (text.trimmed().isEmpty()) return;
    // LookUpLabel is read at each click, so it may be set or replaced after construction.
    const auto target = ParseTarget(text, LookUpLabel);
    if (!target) {
        Message->setText(QStringLiteral("Не понято «%1»: нужен адрес (шестнадцатеричное число от 0 до FFFF), "
                                        "метка программы или имя регистра.")
                             .arg(text));
        return;
    }
    BackTo(*target);
}

// The target must hold a register or an address, as those from ParseTarget do; Address is read
// unchecked when there is no register, and a register wins if both are set.
bool THistoryBar::BackTo(const TTarget& target)
{
    std::optional<uint64_t> cycle;
    QString none;
    if (target.Register) {
        cycle = History.BackToChange(*target.Register);
        none = QStringLiteral("В истории регистр не менялся.");
    } else {
        cycle = History.BackToWrite(*target.Address);
        none = QStringLiteral("В истории нет записи в %1h.").arg(QString::fromStdString(HexWord(*target.Address)));
    }
    Went(cycle, none);
    return cycle.has_value();
}

void THistoryBar::Refresh()
{
    // A hidden window costs no work here; the Show event calls Refresh to catch up.
    if (!window()->isVisible()) return;
    const QString text = History.On() ? ExtentText(History.Seconds(), History.Newest() - History.Oldest()) : QString();
    // The label is set only when the text differs, which avoids a new layout and repaint after
    // each batch.
    if (text != ShownExtent) Extent->setText(ShownExtent = text);
}

bool THistoryBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the window's own events count: turning to another page hides this widget but not the
    // window, and the history goes on.
    if (watched == window() && event->type() == QEvent::Show) {
        History.Start();
        Refresh();
    } else if (watched == window() && event->type() == QEvent::Hide) {
        History.Stop();
    }
    // The events are only observed; false lets the window handle them as usual.
    return false;
}
