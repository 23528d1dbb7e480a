#include "ui/paste.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include "ui/host_keyboard.h"
#include "ui/ui_state.h"

TPaste::TPaste(CMachine& machine, TUiState& state, THostKeyboard& keys, QObject* parent)
    : QObject(parent), M(machine), UiState(state), Keys(keys)
{
    qApp->installEventFilter(this);
}

TPaste::~TPaste() { qApp->removeEventFilter(this); }

void TPaste::PasteOrCancel()
{
    if (Pending()) return Cancel();
    Paste(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

void TPaste::PasteSelection()
{
    if (!QGuiApplication::clipboard()->supportsSelection()) return;
    Paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
}

void TPaste::Paste(const QString& text)
{
    // One paste at a time: another while one is typed (a second middle click)
    // is refused, so the queue never holds the same text twice.
    if (Pending()) {
        QApplication::beep();
        return;
    }
    const TKeyCodes codes = TextToKeyCodes(text.toStdString());
    Skipped += codes.Skipped;
    if (codes.Codes.empty()) {
        Finish();
        if (text.isEmpty())
            QMessageBox::information(nullptr, QStringLiteral("Вставка текста"),
                                     QStringLiteral("В буфере обмена нет текста."));
        return;
    }
    TypeAhead.Add(codes.Codes);
    if (TypeAhead.Total() > LongPaste && !UiState.StatusLines()) {
        UiState.SetStatusLines(true);
        UiState.AskApply();
    }
    ShowProgress();
}

void TPaste::Cancel()
{
    TypeAhead.Cancel();
    Skipped = 0;
    UiState.SetPasteText({});
}

void TPaste::Feed()
{
    if (!TypeAhead.Pending()) return;
    const int code = TypeAhead.Take(M.Keyboard);
    if (code < 0) return;
    M.Input(TInput::Of(TInputKind::KeyCode, unsigned(code)));
    if (TypeAhead.Pending()) ShowProgress();
    else Finish();
}

void TPaste::ShowProgress()
{
    if (TypeAhead.Total() <= LongPaste) return;
    UiState.SetPasteText(QStringLiteral(" Вставка текста: %1 из %2 (Esc - отмена)")
                             .arg(TypeAhead.Typed())
                             .arg(TypeAhead.Total()));
}

// The last code was handed over: the status line says the run state again,
// and a box names the characters left out, if any.
void TPaste::Finish()
{
    UiState.SetPasteText({});
    const size_t skipped = Skipped;
    Skipped = 0;
    if (skipped == 0) return;
    // Out of the run loop's call: the box has its own event loop.
    QMetaObject::invokeMethod(
        this,
        [skipped] {
            QMessageBox::information(nullptr, QStringLiteral("Вставка текста"),
                                     QStringLiteral("Знаков, которых нет на клавиатуре Зорван, пропущено: %1.")
                                         .arg(skipped));
        },
        Qt::QueuedConnection);
}

bool TPaste::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || !watched->isWidgetType()) return false;
    if (!Keys.Passes(static_cast<QWidget*>(watched))) return false;
    if (type == QEvent::KeyPress && Pending()) {
        // Esc cancels the paste and goes no further: the machine does not get it.
        Cancel();
        EatEscRelease = true;
        return true;
    }
    if (type == QEvent::KeyRelease && EatEscRelease) {
        if (!key->isAutoRepeat()) EatEscRelease = false;
        return true;
    }
    if (type == QEvent::KeyPress && EatEscRelease) return true;   // its auto-repeat
    return false;
}
