/*
 * Edits a program's source, keeps it in files, assembles it into the machine's memory and ties the
 * machine's state back to the source lines. Saved and Path describe the text as it is on disk;
 * LoadedProgram and LoadedText describe what was last written to memory, and Fresh tells whether
 * the editor still holds that text. Line addresses, the current line and breakpoint marks are
 * given only while Fresh is set. Commands that replace the text pass MayDiscard first, then
 * SetDocument. The owner has to call Refresh as the machine moves and ForgetLoad when memory stops
 * holding the program.
 */
#include "ui/source_form.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/hex.h"
#include "machine/file_io.h"
#include "machine/program_file.h"
#include "ui/asm_messages.h"
#include "ui/file_messages.h"
#include "ui/fonts.h"
#include "ui/source_editor.h"

namespace {

const QString Caption = QStringLiteral("Программа");
const char* const SourceFilters = "Исходные тексты на ассемблере (*.asm *.a80 *.s);;Все файлы (*)";

QString Hex4(unsigned v) { return QString::fromStdString(HexWord(uint16_t(v))); }

}  // namespace

TSourceForm::TSourceForm(CMachine& machine, QWidget* parent)
    : TMachineForm(nullptr, parent, Qt::Window), M(machine)
{
    setFont(SansFont(11));

    auto button = [this](const QString& caption, const QString& tip, auto handler) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(tip);
        // A click on a button leaves the keyboard with the text; Tab can still reach the button.
        b->setFocusPolicy(Qt::TabFocus);
        // The lambda drops the signal's checked flag and the handler's result, so void and bool
        // handlers both fit.
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    NewButton = button(QStringLiteral("Новая"), QStringLiteral("Начать новую программу"), &TSourceForm::NewClick);
    OpenButton = button(QStringLiteral("Открыть..."), QStringLiteral("Открыть исходный текст программы"),
                        &TSourceForm::OpenClick);
    SaveButton = button(QStringLiteral("Сохранить"), QStringLiteral("Сохранить текст в его файле"),
                        &TSourceForm::SaveClick);
    SaveAsButton = button(QStringLiteral("Сохранить как..."), QStringLiteral("Сохранить текст в другом файле"),
                          &TSourceForm::SaveAsClick);
    AssembleButton = button(QStringLiteral("Ассемблировать и загрузить [Ctrl+B]"),
                            QStringLiteral("Перевести текст в коды и записать их в память, если в нём нет ошибок"),
                            &TSourceForm::AssembleClick);
    auto* assemble = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this);
    // Works whichever control of this window has the focus.
    assemble->setContext(Qt::WindowShortcut);
    connect(assemble, &QShortcut::activated, this, &TSourceForm::AssembleClick);

    Editor = new TSourceEditor(this);
    Editor->IsBreakpointLine = [this](int line) { return IsBreakpointLine(line); };
    {
        const QFontMetrics fm(Editor->font());
        // At least 40 characters by 10 lines of text stay visible; the window first opens with
        // room for about 80 by 32.
        Editor->setMinimumSize(Editor->MarginWidth() + fm.horizontalAdvance(QString(40, QLatin1Char('0'))),
                               10 * fm.lineSpacing());
    }
    ErrorList = new QListWidget(this);
    ErrorList->setFont(SansFont(11));
    ErrorList->setFixedHeight(5 * QFontMetrics(ErrorList->font()).height() + 8);
    Status = new QLabel(this);
    Status->setWordWrap(true);

    // The file's buttons over the one that assembles: the window stays narrow
    // enough to stand beside the debugger.
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {NewButton, OpenButton, SaveButton, SaveAsButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* assembleRow = new QHBoxLayout;
    assembleRow->addWidget(AssembleButton);
    assembleRow->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->setSpacing(4);
    all->addLayout(buttons);
    all->addLayout(assembleRow);
    all->addWidget(Editor, 1);
    all->addWidget(new QLabel(QStringLiteral("Ошибки:"), this));
    all->addWidget(ErrorList);
    all->addWidget(Status);

    connect(Editor, &TSourceEditor::MarginClicked, this, &TSourceForm::MarginClicked);
    // Fires on each change of the text, setPlainText included, so TextChanged also sees newly
    // opened files.
    connect(Editor->document(), &QTextDocument::contentsChanged, this, &TSourceForm::TextChanged);
    connect(Editor->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(ErrorList, &QListWidget::itemClicked, this, &TSourceForm::ErrorChosen);
    // Activation adds the keyboard to the mouse. Where one click sends both signals, the second
    // jump goes to the same place.
    connect(ErrorList, &QListWidget::itemActivated, this, &TSourceForm::ErrorChosen);

    AskOpen = [this] { return RunOpenDialog(); };
    AskSaveAs = [this] { return RunSaveDialog(); };
    AskUnsaved = [this] { return RunUnsavedBox(); };

    Editor->setFocus();   // the text takes the keys whenever the window does
    UpdateTitle();
    const QFontMetrics fm(Editor->font());
    resize(Editor->MarginWidth() + fm.horizontalAdvance(QString(80, QLatin1Char('0'))) + 40,
           32 * fm.lineSpacing() + ErrorList->height() + 90);
}

// ---- Files ----

bool TSourceForm::Modified() const { return Editor->document()->isModified(); }

void TSourceForm::UpdateTitle()
{
    const QString name = Path.isEmpty() ? QString() : QFileInfo(Path).fileName();
    // Qt shows the [*] placeholder as an asterisk while the window is flagged as modified, and
    // hides it otherwise.
    setWindowTitle(name.isEmpty() ? Caption + QStringLiteral("[*]") : Caption + QStringLiteral(" — ") + name
                                                                         + QStringLiteral("[*]"));
    setWindowModified(Modified());
}

// Replaces the text and makes it the new unmodified state. The loaded program is kept:
// setPlainText runs TextChanged, which drops the marks if the text differs from the loaded one and
// restores them if that same text comes back.
void TSourceForm::SetDocument(const TSourceText& text, const QString& path)
{
    Saved = text;
    Path = path;
    Editor->setPlainText(text.Text);
    Editor->document()->setModified(false);
    ErrorList->clear();
    // Cleared together with the list, because ErrorChosen uses a list row as an index into Errors.
    Errors.clear();
    UpdateTitle();
}

QString TSourceForm::RunOpenDialog()
{
    const QString dir = Path.isEmpty() ? QDir::currentPath() : QFileInfo(Path).absolutePath();
    QFileDialog dialog(this, QStringLiteral("Открытие программы"), dir, QString::fromUtf8(SourceFilters));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString TSourceForm::RunSaveDialog()
{
    const QString dir = Path.isEmpty() ? QDir::currentPath() : QFileInfo(Path).absolutePath();
    QFileDialog dialog(this, QStringLiteral("Сохранение программы"), dir, QString::fromUtf8(SourceFilters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "test" becomes "test.asm".
    dialog.setDefaultSuffix(QStringLiteral("asm"));
    dialog.selectFile(Path.isEmpty() ? QStringLiteral("program.asm") : QFileInfo(Path).fileName());
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

TSourceForm::EUnsaved TSourceForm::RunUnsavedBox()
{
    const QString name = Path.isEmpty() ? QStringLiteral("новой программы") : QStringLiteral("«%1»").arg(QFileInfo(Path).fileName());
    // MayEnd can ask while this window is hidden; the box then has no parent.
    QMessageBox box(QMessageBox::Question, Caption,
                    QStringLiteral("Текст %1 изменён.\nСохранить изменения?").arg(name),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, isVisible() ? this : nullptr);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return EUnsaved::Save;
    case QMessageBox::Discard: return EUnsaved::Discard;
    default: return EUnsaved::Cancel;
    }
}

bool TSourceForm::MayDiscard(bool revert)
{
    if (!Modified()) return true;
    // Without a dialog in place the answer is Cancel, so unsaved text is kept.
    switch (AskUnsaved ? AskUnsaved() : EUnsaved::Cancel) {
    // A cancelled file dialog or a failed write returns false here and stops the command that
    // asked.
    case EUnsaved::Save: return SaveClick();
    case EUnsaved::Discard:
        // Closing passes true, so the edits let go do not come back when the window is shown
        // again. New and Open pass false: if the open dialog is then cancelled, the edits are
        // still in the window, still marked as modified.
        if (revert) SetDocument(Saved, Path);
        return true;
    case EUnsaved::Cancel: break;
    }
    return false;
}

void TSourceForm::NewClick()
{
    if (!MayDiscard(false)) return;
    SetDocument({}, {});
    Say({});
}

void TSourceForm::OpenClick()
{
    if (!MayDiscard(false)) return;
    const QString path = AskOpen ? AskOpen() : QString();
    if (!path.isEmpty()) OpenFile(path);
}

// Reading and decoding finish before anything in the window changes. Each way to fail fills reason
// and leaves text empty, so a single test below covers them all.
bool TSourceForm::OpenFile(const QString& path)
{
    const TFileRead read = ReadRegularFile(QFile::encodeName(path).toStdString(), TextFileLimit);
    QString reason;
    std::optional<TSourceText> text;
    if (!read.Status.Ok()) reason = FileReasonText(read.Status);
    else if (read.Longer) reason = QStringLiteral("файл длиннее 1 МБ");
    else text = DecodeSource(read.Bytes, &reason);
    if (!text) {
        QMessageBox::critical(this, Caption,
                              QStringLiteral("Не удалось открыть программу \"%1\":\n%2.\nТекст в окне не изменён.")
                                  .arg(path, reason));
        return false;
    }
    SetDocument(*text, path);
    Say(QStringLiteral("Открыт файл \"%1\".").arg(path));
    return true;
}

bool TSourceForm::SaveTo(const QString& path)
{
    // Starts from a copy of Saved to carry over what belongs to the file besides its text, such as
    // the line ends. Saved itself changes after the write succeeded; until then it must match the
    // disk, as MayDiscard may restore it.
    TSourceText next = Saved;
    next.Text = Editor->toPlainText();
    const QByteArray bytes = EncodeSource(next);
    const TFileStatus status = WriteFileSafely(
        QFile::encodeName(path).toStdString(),
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    if (!status.Ok()) {
        QMessageBox::critical(this, Caption,
                              QStringLiteral("Не удалось сохранить программу в файле \"%1\":\n%2.\nТекст остался в окне.")
                                  .arg(path, FileReasonText(status)));
        return false;
    }
    Saved = next;
    Path = path;
    Editor->document()->setModified(false);
    UpdateTitle();
    Say(QStringLiteral("Сохранено в файле \"%1\".").arg(path));
    return true;
}

bool TSourceForm::SaveClick()
{
    // A new program has no path yet and has to be given one.
    if (Path.isEmpty()) return SaveAsClick();
    return SaveTo(Path);
}

bool TSourceForm::SaveAsClick()
{
    const QString path = AskSaveAs ? AskSaveAs() : QString();
    if (path.isEmpty()) return false;
    return SaveTo(path);
}

void TSourceForm::closeEvent(QCloseEvent* event)
{
    if (!MayDiscard(true)) {
        // An ignored close event keeps the window open; the base class is not told of it.
        event->ignore();
        return;
    }
    TMachineForm::closeEvent(event);
}

// ---- Assembly ----

void TSourceForm::AssembleClick()
{
    // This one copy is both assembled and kept as LoadedText, so Fresh compares against exactly
    // what went to memory.
    const QString text = Editor->toPlainText();
    const QByteArray bytes = text.toUtf8();
    TAsmResult r = Assemble(std::string_view(bytes.constData(), size_t(bytes.size())));
    ErrorList->clear();
    // Copied in the order of the list rows, before r may be moved from.
    Errors = r.Errors;
    for (const TAsmError& e : Errors) ErrorList->addItem(AsmErrorLine(e));
    if (!r.Ok()) {
        const size_t n = Errors.size();
        // At kAsmErrorLimit errors the count may not be complete, so the message adds "и более".
        Say(QStringLiteral("Ошибок в программе: %1%2. Память не изменена.")
                .arg(n)
                .arg(n >= size_t(kAsmErrorLimit) ? QStringLiteral(" и более") : QString()),
            true);
        // Selects the first error without moving the text cursor: only a click or an activation is
        // connected to ErrorChosen.
        ErrorList->setCurrentRow(0);
        return;
    }
    const TProgramCover cover = CoverOf(r.Segments);
    // A text of nothing but comments has no errors and yet nothing to write. Returning here leaves
    // the previously loaded program in place.
    if (cover.Addresses == 0) {
        Say(QStringLiteral("В программе нет ни команд, ни данных: память не изменена."), true);
        return;
    }
    // Must come before the move of r, which empties it. It also means that a ForgetLoad called
    // during the write can drop only the earlier program, not the one being loaded.
    if (WriteProgram) WriteProgram(r);
    LoadedProgram = std::move(r);
    LoadedText = text;
    Fresh = true;
    QString said = QStringLiteral("Программа загружена в память: %1 байт, адреса %2-%3")
                       .arg(cover.Addresses)
                       .arg(Hex4(cover.Low), Hex4(cover.High));
    if (LoadedProgram->Start) said += QStringLiteral(", начало %1").arg(Hex4(*LoadedProgram->Start));
    Say(said + u'.');
    ShowMarks();
}

void TSourceForm::ErrorChosen(QListWidgetItem* item)
{
    const int row = ErrorList->row(item);
    if (row < 0 || row >= int(Errors.size())) return;
    Editor->GoTo(Errors[size_t(row)].Line, Errors[size_t(row)].Column);
}

void TSourceForm::Say(const QString& text, bool error)
{
    QPalette p = Status->palette();
    // Ordinary messages take the form's own colour again; otherwise the red of an earlier error
    // would stay.
    p.setColor(QPalette::WindowText, error ? QColor(160, 0, 0) : palette().color(QPalette::WindowText));
    Status->setPalette(p);
    Status->setText(text);
}

// ---- The machine's place in the source ----

void TSourceForm::TextChanged()
{
    if (!LoadedProgram) return;
    // Compares the whole text rather than noting that an edit happened. Typing a letter hides the
    // marks; deleting it makes the texts equal again and brings them back.
    const bool fresh = Editor->toPlainText() == LoadedText;
    // Most edits do not change the answer, and then nothing is repainted.
    if (fresh == Fresh) return;
    Fresh = fresh;
    ShowMarks();
}

void TSourceForm::ForgetLoad()
{
    if (!LoadedProgram) return;
    LoadedProgram.reset();
    LoadedText.clear();
    Fresh = false;
    ShowMarks();
}

std::optional<uint16_t> TSourceForm::LineAddress(int line) const
{
    // Lines is indexed by the 0-based source line. After an edit the lines may have shifted
    // against their addresses, so a text that is not Fresh has none.
    if (!LoadedProgram || !Fresh || line < 0 || line >= int(LoadedProgram->Lines.size())) return std::nullopt;
    const TAsmLine& l = LoadedProgram->Lines[size_t(line)];
    // A line can be assembled and still yield no bytes; it has no code to stop at.
    if (!l.Assembled || l.Bytes.empty()) return std::nullopt;
    return l.Address;
}

int TSourceForm::CurrentLine() const
{
    if (!LoadedProgram || !Fresh || M.Run.Running) return -1;
    // Between instructions the next one is at PC; inside one (a step by bus
    // cycles) it is where its opcode was fetched.
    const uint16_t at = M.CPU.StepIndex == -1 ? M.CPU.PC : M.CPU.FetchAddress;
    const TAsmLine* l = LoadedProgram->LineAt(at);
    return l ? l->Line - 1 : -1;
}

bool TSourceForm::IsBreakpointLine(int line) const
{
    // Going through LineAddress hides the discs while the text differs from the loaded one, though
    // the machine keeps its breakpoints.
    const std::optional<uint16_t> a = LineAddress(line);
    return a && M.Debug.IsBreakpoint(*a);
}

void TSourceForm::MarginClicked(int line)
{
    if (!LoadedProgram || !Fresh) {
        Say(QStringLiteral("Точки останова ставятся в загруженной программе: ассемблируйте и загрузите её [Ctrl+B]."),
            true);
        return;
    }
    const std::optional<uint16_t> a = LineAddress(line);
    if (!a) {
        Say(QStringLiteral("В строке %1 нет кода: точку останова поставить некуда.").arg(line + 1), true);
        return;
    }
    // The machine's own state decides between setting and clearing, so a breakpoint set in the
    // debugger can be removed here.
    const bool on = !M.Debug.IsBreakpoint(*a);
    M.Debug.SetBreakpoint(*a, on);
    Say((on ? QStringLiteral("Точка останова в строке %1 (адрес %2).")
            : QStringLiteral("Точка останова в строке %1 (адрес %2) снята."))
            .arg(line + 1)
            .arg(Hex4(*a)));
    ShowMarks();
}

void TSourceForm::ShowMarks()
{
    // No line has this number, so a visible window finds a difference in Refresh and takes a new
    // picture of the breakpoints.
    ShownFirst = -1;
    Refresh();
    Editor->UpdateMargin();
}

void TSourceForm::Refresh()
{
    if (!isVisible()) return;
    // Comes before the visible range is read, since it may scroll the text.
    Editor->SetCurrentLine(CurrentLine());
    // Breakpoints set or cleared elsewhere (the debugger's margin) show here too.
    const int first = Editor->FirstVisibleLine(), last = Editor->LastVisibleLine();
    std::vector<bool> breaks;
    breaks.reserve(size_t(std::max(0, last - first + 1)));
    for (int i = first; i <= last; ++i) breaks.push_back(IsBreakpointLine(i));
    // Called after each batch of bus cycles, so the margin is repainted just when the range's
    // start or a breakpoint in it differs from what was last painted. A change in the number of
    // visible lines changes the vector's length and counts too.
    if (first != ShownFirst || breaks != ShownBreaks) {
        ShownFirst = first;
        ShownBreaks = std::move(breaks);
        Editor->UpdateMargin();
    }
}

void TSourceForm::showEvent(QShowEvent* event)
{
    TMachineForm::showEvent(event);
    // Refresh does nothing while the window is hidden; this catches up with whatever the machine
    // did meanwhile.
    ShowMarks();
}
