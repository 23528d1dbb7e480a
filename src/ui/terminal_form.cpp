/*
 * Shows the terminal model's screen in a window, with a blinking cursor mark and an optional
 * status line. RefreshScreen compares the model's row versions and the mark's place with what the
 * view last recorded, and asks for repaints of the rows that differ. The view then fetches the
 * text through DisplayedRow, which also feeds the screenshot, so both show the same mark.
 * CursorTimer flips the mark and refreshes on each tick.
 */
#include "ui/terminal_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QFile>
#include <QTimer>

#include "machine/file_io.h"
#include "core/text.h"
#include "ui/file_messages.h"
#include "ui/fonts.h"

namespace {

constexpr int MemoLeft = 2, MemoTop = 2, MemoWidth = 648, MemoHeight = 388;
constexpr int CellWidth = 8;                       // 80 columns: 640 pixels, 4 to spare on each side
// (648 - 640) / 2 = 4 pixels; TextTop likewise comes to (388 - 384) / 2 = 2.
constexpr int TextLeft = (MemoWidth - CellWidth * CTerminal::ColCount) / 2;
constexpr int LineHeight = 16;                     // 24 rows: 384 pixels
constexpr int TextTop = (MemoHeight - LineHeight * CTerminal::RowCount) / 2;

// Windows-1251 byte → the character it shows.
const std::array<QChar, 256>& Cp1251Chars()
{
    // Built once, on the first call, so painting does no conversion per character. A byte that
    // converts to nothing shows as a blank.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString s = QString::fromStdString(Cp1251ToUtf8(std::string_view(&c, 1)));
            t[b] = s.isEmpty() ? QChar(' ') : s.at(0);
        }
        return t;
    }();
    return table;
}

QFont ScreenFont()
{
    return FixedFont(13);
}

QFont StatusFont()
{
    return PlainFont(11);
}

// A status field whose text is drawn smaller when it would not fit, so a
// count of millions of cycles stays whole in its field.
class TFitLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFont f = font();
        // Shrinks a pixel at a time, down to 6 at the least. The font must be set in pixels:
        // pixelSize() is -1 for one set in points, and the loop would not run.
        const int room = contentsRect().width() - 2;
        while (f.pixelSize() > 6 && QFontMetrics(f).horizontalAdvance(text()) > room) f.setPixelSize(f.pixelSize() - 1);
        if (f == font()) { QLabel::paintEvent(event); return; }
        // Draws the frame alone, past QLabel, which would draw the text in the full-size font as
        // well.
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), int(alignment()), text());
    }
};

QLabel* StatusLabel(QWidget* parent, const QRect& r, const QColor& background, const QString& text, bool fit = false)
{
    QLabel* l = fit ? new TFitLabel(text, parent) : new QLabel(text, parent);
    l->setGeometry(r);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setLineWidth(1);
    l->setFont(StatusFont());
    // Without this the Window colour set below would not be painted behind the text.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setFocusPolicy(Qt::NoFocus);
    // Makes a right click emit customContextMenuRequested, which the form's constructor connects
    // to the status menu.
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    return l;
}

}  // namespace

// The screen itself: draws the rows the form says, cell by cell.
class TScreenView : public QWidget {
public:
    TScreenView(TTerminalForm& form, QWidget* parent) : QWidget(parent), Form(form)
    {
        // Qt then clears nothing before a paint, so paintEvent has to fill the whole area it is
        // given, as its fillRect does.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFont(ScreenFont());
    }
    QColor Color = QColor(0, 255, 0);
    std::array<uint32_t, CTerminal::RowCount> ShownVersion{};
    // The mark as RefreshScreen last recorded it; row -1 stands for no mark.
    int ShownMarkRow = -1;
    int ShownMarkCol = 0;

    static QRect RowRect(int r) { return QRect(0, TextTop + r * LineHeight, MemoWidth, LineHeight); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), Qt::black);
        p.setPen(Color);
        p.setFont(font());
        const QFontMetrics fm(font());
        // The baseline's offset from the row's top, with the font's height centred in the 16
        // pixels: a font 14 high with an ascent of 11 gives 11 + 1 = 12.
        const int ascent = fm.ascent() + (LineHeight - fm.height()) / 2;
        const auto& chars = Cp1251Chars();
        for (int r = 0; r < CTerminal::RowCount; ++r) {
            if (!event->rect().intersects(RowRect(r))) continue;
            const std::string row = Form.DisplayedRow(r);
            const int y = TextTop + r * LineHeight + ascent;
            // Each character is placed at its own cell, so glyph widths cannot shift the columns.
            // Spaces need no drawing on the black already filled in.
            for (size_t c = 0; c < row.size(); ++c) {
                const uint8_t b = uint8_t(row[c]);
                if (b == ' ') continue;
                p.drawText(TextLeft + int(c) * CellWidth, y, QString(chars[b]));
            }
        }
    }

private:
    TTerminalForm& Form;
};

// The machine and the UI state are held by reference and must outlive the form.
TTerminalForm::TTerminalForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent)
    : TMachineForm(keys, parent, Qt::Window | Qt::FramelessWindowHint), M(machine), UiState(state)
{
    setWindowTitle(QStringLiteral("Зорван - Видеотерминал алфавитно-цифровой (ВТА)"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    setPalette(pal);

    auto* panel1 = new QFrame(this);
    panel1->setGeometry(0, 0, ClientWidth, 420);
    panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel1->setLineWidth(2);
    panel1->setFocusPolicy(Qt::NoFocus);

    Memo = new TScreenView(*this, panel1);
    Memo->setGeometry(MemoLeft, MemoTop, MemoWidth, MemoHeight);

    // The strip under the screen with the status line.
    auto* panel2 = new QFrame(panel1);
    panel2->setGeometry(0, 390, ClientWidth, 30);
    panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel2->setLineWidth(1);
    panel2->setAutoFillBackground(true);
    panel2->setContextMenuPolicy(Qt::CustomContextMenu);
    // The labels are children of panel1 made after panel2, so they lie above the strip.
    StatusText = StatusLabel(panel1, QRect(2, 396, 530, 17), QColor(64, 64, 64),
                             UiState.StatusText());
    // A paste in progress says so in place of the run state.
    const auto status = [this] {
        StatusText->setText(UiState.PasteText().isEmpty() ? UiState.StatusText() : UiState.PasteText());
    };
    connect(&UiState, &TUiState::StatusTextChanged, this, status);
    connect(&UiState, &TUiState::PasteTextChanged, this, status);
    CyclesText = StatusLabel(panel1, QRect(533, 396, 116, 17), Qt::black, QStringLiteral(" 0 циклов/с"), true);

    StatusMenu = new QMenu(this);
    HideStatusAction = StatusMenu->addAction(QStringLiteral("Скрыть строку состояния"));
    connect(HideStatusAction, &QAction::triggered, this, &TTerminalForm::HideStatusClick);
    for (QWidget* w : std::initializer_list<QWidget*>{panel2, StatusText, CyclesText})
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { StatusMenu->popup(w->mapToGlobal(at)); });

    CursorTimer = new QTimer(this);
    CursorTimer->setInterval(300);
    connect(CursorTimer, &QTimer::timeout, this, &TTerminalForm::CursorTimerTimer);
    CursorTimer->start();

    // The window starts without the status line. RefreshScreen needs Memo, so it comes after the
    // view is made.
    ShowStatusLine(false);
    RefreshScreen();
}

TTerminalForm::~TTerminalForm() = default;

void TTerminalForm::ShowStatusLine(bool shown)
{
    // Only the height changes: the labels start at y 396, so a height of 394 cuts them off and 416
    // brings them back.
    setFixedSize(ClientWidth, shown ? HeightWithStatus : HeightWithoutStatus);
}

void TTerminalForm::SetTextColor(const QColor& color)
{
    if (Memo->Color == color) return;
    Memo->Color = color;
    // The whole screen is repainted here, because RefreshScreen looks at versions and the mark and
    // would not notice a new colour.
    Memo->update();
}

QColor TTerminalForm::TextColor() const { return Memo->Color; }

std::string TTerminalForm::DisplayedRow(int i) const
{
    // The mark is put into a copy; the model's row is left alone.
    std::string row(M.Terminal.Row(i));
    const int col = M.Terminal.CursorCol;
    // The column is 1-based while the row is 0-based. A column outside 1 to ColCount shows no
    // mark.
    if (CursorShown && i == M.Terminal.CursorRow && col >= 1 && col <= CTerminal::ColCount) {
        // The row may end before the cursor: "AB" with the cursor in column 5 is padded to five
        // characters and becomes "AB  _". In column 1 the mark replaces the letter: "_B".
        if (int(row.size()) < col) row.resize(col, ' ');
        row[col - 1] = '_';
        while (!row.empty() && row.back() == ' ') row.pop_back();
    }
    return row;
}

void TTerminalForm::RefreshScreen()
{
    for (int r = 0; r < CTerminal::RowCount; ++r) {
        const uint32_t v = M.Terminal.RowVersion(r);
        if (Memo->ShownVersion[r] != v) {
            // Recorded when the repaint is asked for, so calls made before the paint do not ask
            // again.
            Memo->ShownVersion[r] = v;
            ++RowUpdates;
            Memo->update(TScreenView::RowRect(r));
        }
    }
    // A hidden mark counts as row -1, so a blink is handled like a move. Its column matters only
    // while it is shown.
    const int markRow = CursorShown ? M.Terminal.CursorRow : -1;
    const int markCol = M.Terminal.CursorCol;
    if (markRow != Memo->ShownMarkRow || (markRow >= 0 && markCol != Memo->ShownMarkCol)) {
        // The old row is repainted too, or the mark would stay behind where it was.
        if (Memo->ShownMarkRow >= 0) Memo->update(TScreenView::RowRect(Memo->ShownMarkRow));
        if (markRow >= 0) Memo->update(TScreenView::RowRect(markRow));
        Memo->ShownMarkRow = markRow;
        Memo->ShownMarkCol = markCol;
        ++RowUpdates;
    }
}

void TTerminalForm::CursorTimerTimer()
{
    // CursorRestart leaves the interval at 50 ms; without this line the mark would go on blinking
    // at that rate.
    CursorTimer->setInterval(300);
    CursorShown = !CursorShown;
    RefreshScreen();
    emit CursorTick(CursorShown);
}

void TTerminalForm::CursorRestart()
{
    // Hides the mark and has the next tick show it 50 ms later. Nothing is repainted here; the
    // next RefreshScreen does that. Calls less than 50 ms apart keep restarting the timer, so the
    // mark stays hidden until they stop.
    CursorShown = false;
    CursorTimer->start(50);
}

void TTerminalForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) emit PasteSelectionAsked();
    // The base class still gets the event, middle button included.
    TMachineForm::mouseReleaseEvent(event);
}

void TTerminalForm::HideStatusClick()
{
    // The setting is changed before the request to apply it; this method does not resize the
    // window itself.
    UiState.SetStatusLines(false);
    UiState.AskApply();
}

std::string TTerminalForm::ScreenshotText() const
{
    std::string out = "\r\n  ZORVAN EMULATOR - VTA Screenshot\r\n";
    out += std::string(37, '-') + "\r\n\r\n";
    // Each row gives a line, blank ones too, so the layout of the screen is kept. The mark is
    // included if it is showing at this moment.
    for (int r = 0; r < CTerminal::RowCount; ++r) out += DisplayedRow(r) + "\r\n";
    return out;
}

void TTerminalForm::SaveScreenshot()
{
    // A relative name, so the file goes to the current directory.
    const QString name = QStringLiteral("TerminalDump.txt");
    const std::string text = ScreenshotText();
    // The bytes are passed on without conversion, and the span only points into `text`, which must
    // live until the call returns.
    const TFileStatus status = WriteFileSafely(
        QFile::encodeName(name).toStdString(),
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!status.Ok()) {
        QMessageBox::critical(nullptr, QStringLiteral("Эмулятор Зорван"),
                              QStringLiteral("Не удалось сохранить копию экрана ВТА в файле %1:\n%2")
                                  .arg(name, FileReasonText(status)));
        return;
    }
    QApplication::beep();
    QMessageBox::information(nullptr, QStringLiteral("Эмулятор Зорван"),
                             QStringLiteral("Копия экрана ВТА сохранена в файле TerminalDump.txt"));
}



