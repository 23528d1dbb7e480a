#include "ui/debugger_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/hex.h"
#include "machine/peek.h"
#include "ui/fonts.h"
#include "ui/ui_state.h"

namespace {

const QColor CurrentGround(255, 255, 160);
const QColor SelectedGround(190, 215, 255);
const QColor BreakColor(200, 0, 0);

// "1234", "1234h", "0FFh": a hex number no greater than max; false for anything else.
bool ParseHex(QString text, unsigned max, unsigned& value)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('h'), Qt::CaseInsensitive)) text.chop(1);
    if (text.isEmpty() || text.size() > 6) return false;
    bool ok = false;
    const unsigned v = text.toUInt(&ok, 16);
    if (!ok || v > max) return false;
    value = v;
    return true;
}

QString Hex(unsigned value, int digits) { return QString::fromStdString(HexDigits(value, digits)); }

}  // namespace

// ---- The line view ----

TLineView::TLineView(QWidget* parent) : QWidget(parent)
{
    setFont(FixedFont(12));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

int TLineView::LineHeight() const { return QFontMetrics(font()).height() + 1; }
int TLineView::VisibleLines() const { return std::max(1, height() / LineHeight()); }
QRect TLineView::LineRect(int i) const { return QRect(0, i * LineHeight(), width(), LineHeight()); }

QSize TLineView::sizeHint() const
{
    const QFontMetrics fm(font());
    return {Margin + fm.horizontalAdvance(QString(Columns, QLatin1Char('0'))) + 4, Rows * LineHeight()};
}

void TLineView::SetLines(std::vector<TLine> lines)
{
    if (lines == Shown) return;
    Shown = std::move(lines);
    update();
}

void TLineView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    p.setPen(QColor(210, 210, 210));
    p.drawLine(Margin - 1, 0, Margin - 1, height());
    for (int i = 0; i < int(Shown.size()); ++i) {
        const TLine& l = Shown[size_t(i)];
        const QRect r = LineRect(i);
        if (l.Selected || l.Current)
            p.fillRect(r.adjusted(Margin, 0, 0, 0), l.Current ? CurrentGround : SelectedGround);
        if (l.Selected && l.Current) p.fillRect(QRect(r.right() - 5, r.top(), 6, r.height()), SelectedGround);
        if (l.Mark) {
            p.setPen(Qt::NoPen);
            p.setBrush(BreakColor);
            const int d = std::min(Margin - 4, r.height() - 4);
            p.drawEllipse(QRect(2, r.top() + (r.height() - d) / 2, d, d));
        }
        if (l.Current) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 110, 0));
            const int cy = r.center().y();
            const QPoint arrow[3] = {{Margin - 10, cy - 4}, {Margin - 2, cy}, {Margin - 10, cy + 4}};
            p.drawPolygon(arrow, 3);
        }
        p.setPen(Qt::black);
        p.drawText(Margin + 3, r.top() + fm.ascent(), l.Text);
    }
}

void TLineView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const int line = int(event->position().y()) / LineHeight();
    if (line < 0 || line >= int(Shown.size())) return;
    if (event->position().x() < Margin) emit MarginClicked(line);
    else emit LineClicked(line);
}

void TLineView::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 40;
    if (steps != 0) emit Scrolled(-steps);
    event->accept();
}

void TLineView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: emit Scrolled(-1); break;
    case Qt::Key_Down: emit Scrolled(1); break;
    case Qt::Key_PageUp: emit Scrolled(-(VisibleLines() - 1)); break;
    case Qt::Key_PageDown: emit Scrolled(VisibleLines() - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
}

void TLineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit Resized();
}

// ---- The window ----

QString TDebuggerForm::WatchKindText(TWatchKind kind)
{
    switch (kind) {
    case TWatchKind::MemoryRead: return QStringLiteral("чтение памяти");
    case TWatchKind::MemoryWrite: return QStringLiteral("запись в память");
    case TWatchKind::PortIn: return QStringLiteral("ввод из порта");
    case TWatchKind::PortOut: return QStringLiteral("вывод в порт");
    }
    return {};
}

QString TDebuggerForm::StopText(const TStopReason& r)
{
    const QString a = Hex(r.Address, 4), d = Hex(r.Data, 2), port = Hex(r.Address & 0xFF, 2);
    switch (r.Kind) {
    case TStopKind::None: return {};
    case TStopKind::Breakpoint: return QStringLiteral("точка останова ") + a;
    case TStopKind::InstructionStep: return QStringLiteral("шаг по командам");
    case TStopKind::StepOver: return QStringLiteral("шаг с обходом подпрограммы");
    case TStopKind::RunTo: return QStringLiteral("выполнено до ") + a;
    case TStopKind::Watchpoint: break;
    }
    switch (r.Watch) {
    case TWatchKind::MemoryRead: return QStringLiteral("чтение %1 из %2").arg(d, a);
    case TWatchKind::MemoryWrite: return QStringLiteral("запись %1 в %2").arg(d, a);
    case TWatchKind::PortIn: return QStringLiteral("ввод %1 из порта %2").arg(d, port);
    case TWatchKind::PortOut: return QStringLiteral("вывод %1 в порт %2").arg(d, port);
    }
    return {};
}

TDebuggerForm::TDebuggerForm(CMachine& machine, TUiState& state, QWidget* parent)
    : TMachineForm(nullptr, parent, Qt::Dialog), M(machine), UiState(state)
{
    setWindowTitle(QStringLiteral("Отладчик"));
    setFont(SansFont(11));
    ShownRegs.fill(-1);

    auto button = [this](const QString& caption, const QString& tip, void (TDebuggerForm::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    auto local = [this](QKeySequence keys, void (TDebuggerForm::*handler)()) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, handler] { (this->*handler)(); });
    };

    // The listing, its scroll bar and "go to address".
    ListingView = new TLineView(this);
    ListingView->Columns = 30;
    ListingView->Rows = 18;
    ListingBar = new QScrollBar(Qt::Vertical, this);
    ListingBar->setRange(0, 0xFFFF);
    GoEdit = new QLineEdit(this);
    GoEdit->setFont(FixedFont(12));
    GoEdit->setMaxLength(5);
    GoEdit->setPlaceholderText(QStringLiteral("адрес"));
    GoEdit->setFixedWidth(QFontMetrics(GoEdit->font()).horizontalAdvance(QStringLiteral("00000h")) + 12);
    GoButton = button(QStringLiteral("Перейти"), QStringLiteral("Показать команды с этого адреса (hex)"),
                      &TDebuggerForm::GoClick);
    connect(GoEdit, &QLineEdit::returnPressed, this, &TDebuggerForm::GoClick);
    auto* goRow = new QHBoxLayout;
    goRow->addWidget(new QLabel(QStringLiteral("Адрес:"), this));
    goRow->addWidget(GoEdit);
    goRow->addWidget(GoButton);
    goRow->addStretch(1);
    auto* listingRow = new QHBoxLayout;
    listingRow->setSpacing(0);
    listingRow->addWidget(ListingView, 1);
    listingRow->addWidget(ListingBar);

    // The steps and the run.
    StepButton = button(QStringLiteral("Команда [Shift+F7]"), QStringLiteral("Выполнить одну команду"),
                        &TDebuggerForm::StepClick);
    OverButton = button(QStringLiteral("Обход [Shift+F8]"),
                        QStringLiteral("Выполнить команду, CALL, Ccc и RST — вместе с подпрограммой"),
                        &TDebuggerForm::OverClick);
    RunToButton = button(QStringLiteral("До строки [Shift+F4]"), QStringLiteral("Выполнять до отмеченной строки"),
                         &TDebuggerForm::RunToClick);
    StopButton = button(QStringLiteral("Стоп [F10]"), QStringLiteral("Приостановить работу"), &TDebuggerForm::StopClick);
    ContinueButton = button(QStringLiteral("Пуск [F12]"), QStringLiteral("Продолжить работу"),
                            &TDebuggerForm::ContinueClick);
    local(QKeySequence(Qt::SHIFT | Qt::Key_F7), &TDebuggerForm::StepClick);
    local(QKeySequence(Qt::SHIFT | Qt::Key_F8), &TDebuggerForm::OverClick);
    local(QKeySequence(Qt::SHIFT | Qt::Key_F4), &TDebuggerForm::RunToClick);
    auto* steps = new QGridLayout;
    steps->addWidget(StepButton, 0, 0);
    steps->addWidget(OverButton, 0, 1);
    steps->addWidget(RunToButton, 0, 2);
    steps->addWidget(StopButton, 1, 0);
    steps->addWidget(ContinueButton, 1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(goRow);
    left->addLayout(listingRow, 1);
    left->addLayout(steps);

    // Registers and flags.
    auto* regBox = new QGroupBox(QStringLiteral(" Регистры "), this);
    auto* regGrid = new QGridLayout(regBox);
    regGrid->setVerticalSpacing(2);
    const char* const names[RegCount] = {"A", "B", "C", "D", "E", "H", "L", "F", "SP", "PC"};
    const QFont fixed = FixedFont(12);
    const int byteWidth = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("00h")) + 10;
    const int wordWidth = QFontMetrics(fixed).horizontalAdvance(QStringLiteral("0000h")) + 10;
    for (int r = 0; r < RegCount; ++r) {
        auto* e = new QLineEdit(this);
        e->setFont(fixed);
        e->setFixedWidth(r >= RSP ? wordWidth : byteWidth);
        e->setMaxLength(5);
        connect(e, &QLineEdit::editingFinished, this, [this, r] { RegisterEdited(r); });
        RegEdits[size_t(r)] = e;
        const int row = r < RF ? r % 4 : 4 + (r - RF);
        const int col = r < RF ? (r / 4) * 2 : (r - RF) * 2;
        if (r < RF) {
            regGrid->addWidget(new QLabel(QString::fromUtf8(names[r]), this), row, col, Qt::AlignRight);
            regGrid->addWidget(e, row, col + 1);
        } else {
            regGrid->addWidget(new QLabel(QString::fromUtf8(names[r]), this), 4, col, Qt::AlignRight);
            regGrid->addWidget(e, 4, col + 1);
        }
    }
    auto* flagRow = new QHBoxLayout;
    const char* const flagNames[5] = {"S", "Z", "AC", "P", "CY"};
    for (int i = 0; i < 5; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(flagNames[i]), this);
        c->setFocusPolicy(Qt::TabFocus);
        connect(c, &QCheckBox::clicked, this, [this, i](bool on) { FlagClicked(i, on); });
        FlagChecks[size_t(i)] = c;
        flagRow->addWidget(c);
    }
    flagRow->addStretch(1);
    regGrid->addLayout(flagRow, 5, 0, 1, 6);

    // Watchpoints.
    auto* watchBox = new QGroupBox(QStringLiteral(" Точки наблюдения "), this);
    auto* watchGrid = new QGridLayout(watchBox);
    WatchKindBox = new QComboBox(this);
    for (TWatchKind k : {TWatchKind::MemoryRead, TWatchKind::MemoryWrite, TWatchKind::PortIn, TWatchKind::PortOut})
        WatchKindBox->addItem(WatchKindText(k));
    WatchKindBox->setCurrentIndex(int(TWatchKind::MemoryWrite));
    WatchFirst = new QLineEdit(this);
    WatchLast = new QLineEdit(this);
    for (QLineEdit* e : {WatchFirst, WatchLast}) {
        e->setFont(fixed);
        e->setMaxLength(5);
        e->setFixedWidth(wordWidth);
    }
    WatchFirst->setPlaceholderText(QStringLiteral("от"));
    WatchLast->setPlaceholderText(QStringLiteral("до"));
    AddWatchButton = button(QStringLiteral("Добавить"), QStringLiteral("Добавить точку наблюдения"),
                            &TDebuggerForm::AddWatchClick);
    RemoveWatchButton = button(QStringLiteral("Удалить"), QStringLiteral("Удалить выбранную точку наблюдения"),
                               &TDebuggerForm::RemoveWatchClick);
    WatchList = new QListWidget(this);
    WatchList->setFont(SansFont(11));
    WatchList->setFixedHeight(4 * QFontMetrics(WatchList->font()).height() + 8);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(WatchFirst);
    rangeRow->addWidget(new QLabel(QStringLiteral("–"), this));
    rangeRow->addWidget(WatchLast);
    rangeRow->addStretch(1);
    watchGrid->addWidget(WatchKindBox, 0, 0);
    watchGrid->addLayout(rangeRow, 1, 0);
    watchGrid->addWidget(AddWatchButton, 0, 1);
    watchGrid->addWidget(RemoveWatchButton, 1, 1);
    watchGrid->addWidget(WatchList, 2, 0, 1, 2);

    Message = new QLabel(this);
    Message->setWordWrap(true);
    QPalette red = Message->palette();
    red.setColor(QPalette::WindowText, QColor(160, 0, 0));
    Message->setPalette(red);

    auto* right = new QVBoxLayout;
    right->addWidget(regBox);
    right->addWidget(watchBox);
    right->addWidget(Message);
    right->addStretch(1);

    // The trace.
    auto* traceBox = new QGroupBox(QStringLiteral(" Последние циклы шины "), this);
    TraceView = new TLineView(this);
    TraceView->Columns = 86;
    TraceView->Rows = 8;
    TraceBar = new QScrollBar(Qt::Vertical, this);
    auto* traceRow = new QHBoxLayout(traceBox);
    traceRow->setSpacing(0);
    traceRow->addWidget(TraceView, 1);
    traceRow->addWidget(TraceBar);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 3);
    all->addWidget(traceBox, 2);

    connect(ListingView, &TLineView::MarginClicked, this, [this](int line) {
        if (line >= int(Listed.size())) return;
        const uint16_t a = Listed[size_t(line)].Address;
        M.Debug.SetBreakpoint(a, !M.Debug.IsBreakpoint(a));
        FillListing();
    });
    connect(ListingView, &TLineView::LineClicked, this, [this](int line) {
        if (line >= int(Listed.size())) return;
        const int a = Listed[size_t(line)].Address;
        Marked = Marked == a ? -1 : a;
        FillListing();
    });
    connect(ListingView, &TLineView::Scrolled, this, &TDebuggerForm::ScrollListing);
    connect(ListingView, &TLineView::Resized, this, &TDebuggerForm::FillListing);
    connect(ListingBar, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: ScrollListing(1); break;
        case QAbstractSlider::SliderSingleStepSub: ScrollListing(-1); break;
        case QAbstractSlider::SliderPageStepAdd: ScrollListing(ListingView->VisibleLines() - 1); break;
        case QAbstractSlider::SliderPageStepSub: ScrollListing(-(ListingView->VisibleLines() - 1)); break;
        default: break;
        }
    });
    connect(ListingBar, &QScrollBar::sliderMoved, this, [this](int value) { ShowAddress(uint16_t(value)); });
    connect(TraceView, &TLineView::Scrolled, this, [this](int lines) { TraceBar->setValue(TraceBar->value() + lines); });
    connect(TraceView, &TLineView::Resized, this, [this] { ShownCycles = UINT64_MAX; FillTrace(); });
    connect(TraceBar, &QScrollBar::valueChanged, this, [this] { ShownCycles = UINT64_MAX; FillTrace(); });

    resize(sizeHint());
}

uint8_t TDebuggerForm::Peek(uint16_t address) const { return PeekAsProcessor(M, address); }

// An address from which the instructions run into `address` after `lines` of
// them, found by walking from each start a little before it; address itself if none.
uint16_t TDebuggerForm::StartBefore(uint16_t address, int lines) const
{
    uint16_t best = address;
    int bestCount = 0;
    for (int back = 3 * lines; back > 0; --back) {
        uint32_t a = uint32_t(address) + 0x10000 - uint32_t(back);
        int count = 0;
        while (a < uint32_t(address) + 0x10000) {
            a += uint32_t(InstructionLength(Peek(uint16_t(a))));
            ++count;
        }
        if (a != uint32_t(address) + 0x10000 || address < back) continue;
        if (count <= lines && count > bestCount) {
            best = uint16_t(address - back);
            bestCount = count;
        }
    }
    return best;
}

void TDebuggerForm::ShowAddress(uint16_t address)
{
    Top = address;
    FillListing();
}

void TDebuggerForm::ScrollListing(int lines)
{
    uint16_t a = Top;
    if (lines > 0) {
        for (int i = 0; i < lines; ++i) {
            const int len = InstructionLength(Peek(a));
            if (a + len > 0xFFFF) break;
            a = uint16_t(a + len);
        }
    } else {
        for (int i = 0; i < -lines && a > 0; ++i) {
            const uint16_t before = StartBefore(a, 1);
            a = before == a ? uint16_t(a - 1) : before;
        }
    }
    ShowAddress(a);
}

void TDebuggerForm::FillListing()
{
    const int n = ListingView->VisibleLines();
    Listed.clear();
    uint32_t a = Top;
    for (int i = 0; i < n && a <= 0xFFFF; ++i) {
        Listed.push_back(DisassembleAt(uint16_t(a), [this](uint16_t x) { return Peek(x); }));
        a += uint32_t(Listed.back().Length);
    }
    std::vector<TLineView::TLine> lines;
    lines.reserve(Listed.size());
    for (const TListingLine& l : Listed)
        lines.push_back({QString::fromStdString(FormatListingLine(l)), M.Debug.IsBreakpoint(l.Address),
                         l.Address == M.CPU.PC, l.Address == Marked});
    ListingView->SetLines(std::move(lines));
    if (ListingBar->value() != Top) {
        const QSignalBlocker quiet(ListingBar);
        ListingBar->setValue(Top);
    }
}

void TDebuggerForm::FillRegisters()
{
    const CCPU& c = M.CPU;
    const uint16_t values[RegCount] = {c.A, c.B, c.C, c.D, c.E, c.H, c.L, c.F, c.SP, c.PC};
    for (int r = 0; r < RegCount; ++r) {
        QLineEdit* e = RegEdits[size_t(r)];
        if (ShownRegs[size_t(r)] == values[r] || (e->hasFocus() && e->isModified())) continue;
        ShownRegs[size_t(r)] = values[r];
        e->setText(Hex(values[r], r >= RSP ? 4 : 2));
        e->setModified(false);
    }
    const uint8_t flags[5] = {c.FlagS, c.FlagZ, c.FlagAC, c.FlagP, c.FlagCY};
    for (int i = 0; i < 5; ++i)
        if (FlagChecks[size_t(i)]->isChecked() != (flags[i] != 0)) FlagChecks[size_t(i)]->setChecked(flags[i] != 0);
    const int8_t running = M.Run.Running ? 1 : 0;
    if (running != ShownRunning) {
        ShownRunning = running;
        for (QLineEdit* e : RegEdits) e->setReadOnly(running);
        for (QCheckBox* f : FlagChecks) f->setEnabled(!running);
        StopButton->setEnabled(running);
        ContinueButton->setEnabled(!running);
    }
}

void TDebuggerForm::FillTrace()
{
    const CDebugger& d = M.Debug;
    const size_t size = d.TraceSize();
    if (d.Cycles() == ShownCycles && size == ShownTraceSize) return;
    const int n = TraceView->VisibleLines();
    const bool atEnd = TraceBar->value() >= TraceBar->maximum();
    {
        const QSignalBlocker quiet(TraceBar);
        TraceBar->setRange(0, std::max(0, int(size) - n));
        TraceBar->setPageStep(n);
        if (atEnd || d.Cycles() != ShownCycles) TraceBar->setValue(TraceBar->maximum());
    }
    ShownCycles = d.Cycles();
    ShownTraceSize = size;
    std::vector<TLineView::TLine> lines;
    for (size_t i = size_t(TraceBar->value()); i < size && int(lines.size()) < n; ++i)
        lines.push_back({QString::fromStdString(FormatTraceRecord(d.TraceAt(i)))});
    TraceView->SetLines(std::move(lines));
}

void TDebuggerForm::Refresh()
{
    if (!isVisible()) return;
    const uint16_t pc = M.CPU.PC;
    if (pc != ShownPC) {
        ShownPC = pc;
        // The next instruction stays in view: when it leaves, the listing
        // starts a few instructions before it.
        const size_t keep = Listed.size() > 4 ? Listed.size() - 2 : Listed.size();
        bool inView = false;
        for (size_t i = 0; i < keep; ++i)
            if (Listed[i].Address == pc) inView = true;
        if (!inView) Top = StartBefore(pc, 3);
    }
    FillListing();
    FillRegisters();
    FillTrace();
}

void TDebuggerForm::showEvent(QShowEvent* event)
{
    TMachineForm::showEvent(event);
    M.Debug.SetTracing(true);
    ShownPC = -1;
    Refresh();
}

void TDebuggerForm::hideEvent(QHideEvent* event)
{
    M.Debug.SetTracing(false);
    TMachineForm::hideEvent(event);
}

void TDebuggerForm::ShowStop(const TStopReason& reason)
{
    UiState.SetDebugStop(StopText(reason));
    Refresh();
}

void TDebuggerForm::Say(const QString& text) { Message->setText(text); }

void TDebuggerForm::Step(const std::function<void()>& arm)
{
    Say({});
    arm();
    M.Run.Running = true;
    UiState.SetRunState(TUiState::TRunState::Running);
    emit RunAsked();
}

void TDebuggerForm::StepClick()
{
    Step([this] { M.Debug.StepInstruction(); });
}

void TDebuggerForm::OverClick()
{
    Step([this] { M.Debug.StepOver(M.CPU, Peek(M.CPU.PC)); });
}

void TDebuggerForm::RunToClick()
{
    if (Marked < 0) {
        Say(QStringLiteral("Отметьте строку листинга щелчком по ней."));
        return;
    }
    Step([this] { M.Debug.RunTo(uint16_t(Marked)); });
}

void TDebuggerForm::StopClick()
{
    M.Debug.CancelStep();
    emit PauseAsked();
    Refresh();
}

void TDebuggerForm::ContinueClick()
{
    M.Debug.CancelStep();
    emit ContinueAsked();
    Refresh();
}

void TDebuggerForm::GoClick()
{
    unsigned a = 0;
    if (!ParseHex(GoEdit->text(), 0xFFFF, a)) {
        Say(QStringLiteral("Адрес — шестнадцатеричное число от 0 до FFFF: «%1».").arg(GoEdit->text()));
        return;
    }
    Say({});
    ShowAddress(uint16_t(a));
}

void TDebuggerForm::StateEdited()
{
    M.CPU.Events.StateChanged();
    FillListing();
    FillRegisters();
}

void TDebuggerForm::RegisterEdited(int reg)
{
    QLineEdit* e = RegEdits[size_t(reg)];
    if (!e->isModified()) return;
    e->setModified(false);
    const unsigned max = reg >= RSP ? 0xFFFF : 0xFF;
    unsigned v = 0;
    if (M.Run.Running || !ParseHex(e->text(), max, v)) {
        if (!M.Run.Running)
            Say(QStringLiteral("Значение регистра — шестнадцатеричное число от 0 до %1: «%2».")
                    .arg(Hex(max, reg >= RSP ? 4 : 2), e->text()));
        ShownRegs[size_t(reg)] = -1;
        FillRegisters();
        return;
    }
    Say({});
    CCPU& c = M.CPU;
    uint8_t* const bytes[RF] = {&c.A, &c.B, &c.C, &c.D, &c.E, &c.H, &c.L};
    if (reg < RF) *bytes[reg] = uint8_t(v);
    else if (reg == RF) {
        c.F = uint8_t(v);
        c.UnpackFlags();
    } else if (reg == RSP) c.SP = uint16_t(v);
    else c.PC = uint16_t(v);
    ShownRegs[size_t(reg)] = -1;
    StateEdited();
}

void TDebuggerForm::FlagClicked(int flag, bool on)
{
    CCPU& c = M.CPU;
    if (M.Run.Running) {
        FlagChecks[size_t(flag)]->setChecked(!on);
        return;
    }
    static constexpr uint8_t Bits[5] = {0x80, 0x40, 0x10, 0x04, 0x01};
    c.F = uint8_t(on ? c.F | Bits[flag] : c.F & ~Bits[flag]);
    c.UnpackFlags();
    StateEdited();
}

void TDebuggerForm::FillWatchList()
{
    WatchList->clear();
    for (const TWatchpoint& w : M.Debug.Watchpoints()) {
        const bool port = w.Kind == TWatchKind::PortIn || w.Kind == TWatchKind::PortOut;
        const int digits = port ? 2 : 4;
        QString range = Hex(w.First, digits);
        if (w.Last != w.First) range += QStringLiteral("–") + Hex(w.Last, digits);
        WatchList->addItem(WatchKindText(w.Kind) + QLatin1Char(' ') + range);
    }
}

void TDebuggerForm::AddWatchClick()
{
    const auto kind = TWatchKind(WatchKindBox->currentIndex());
    const bool port = kind == TWatchKind::PortIn || kind == TWatchKind::PortOut;
    const unsigned max = port ? 0xFF : 0xFFFF;
    const QString limit = port ? QStringLiteral("FF") : QStringLiteral("FFFF");
    unsigned first = 0, last = 0;
    if (!ParseHex(WatchFirst->text(), max, first)) {
        Say(QStringLiteral("Начало диапазона — шестнадцатеричное число от 0 до %1: «%2».").arg(limit, WatchFirst->text()));
        return;
    }
    last = first;
    if (!WatchLast->text().trimmed().isEmpty() && !ParseHex(WatchLast->text(), max, last)) {
        Say(QStringLiteral("Конец диапазона — шестнадцатеричное число от 0 до %1: «%2».").arg(limit, WatchLast->text()));
        return;
    }
    if (last < first) {
        Say(QStringLiteral("Конец диапазона меньше его начала."));
        return;
    }
    Say({});
    M.Debug.AddWatchpoint({kind, uint16_t(first), uint16_t(last)});
    FillWatchList();
}

void TDebuggerForm::RemoveWatchClick()
{
    const int row = WatchList->currentRow();
    if (row < 0) {
        Say(QStringLiteral("Выберите точку наблюдения в списке."));
        return;
    }
    Say({});
    std::vector<TWatchpoint> keep = M.Debug.Watchpoints();
    keep.erase(keep.begin() + row);
    M.Debug.ClearWatchpoints();
    for (const TWatchpoint& w : keep) M.Debug.AddWatchpoint(w);
    FillWatchList();
}
