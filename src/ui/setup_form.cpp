/*
 * Builds the emulator's settings dialog and carries values between its widgets and the shared
 * TUiState. Most edits wait for ApplySettings, reached by OK, Apply or Enter in the cycles field,
 * which commits them as one TSettings. Brightness and the keyboard buffer box go to the shared
 * state as they change. Code that sets widgets relies on Qt's split between clicked, which follows
 * the user, and toggled or valueChanged, which follow any change.
 */
#include "ui/setup_form.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

#include "ui/fonts.h"

namespace {

QFrame* Line(QWidget* parent, const QRect& r)
{
    auto* l = new QFrame(parent);
    l->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    l->setGeometry(r);
    return l;
}

QPushButton* Button(QWidget* parent, const QString& text, const QRect& r)
{
    auto* b = new QPushButton(text, parent);
    b->setGeometry(r);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would press one;
    // here Enter is meant for the cycles field.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QCheckBox* Check(QWidget* parent, const QString& text, const QRect& r, bool checked)
{
    auto* c = new QCheckBox(text, parent);
    c->setGeometry(r);
    c->setChecked(checked);
    c->setCursor(Qt::PointingHandCursor);
    return c;
}

}  // namespace

// CustomizeWindowHint drops the system's default title bar buttons, leaving the title and the
// close button that are asked for.
TSetupForm::TSetupForm(CMachine& machine, TUiState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      M(machine), UiState(state)
{
    setWindowTitle(QStringLiteral("Настройки эмулятора"));
    setModal(false);
    setFixedSize(395, 180);
    setFont(CondensedFont(11));   // the dialog's layout is drawn for a narrow 11-pixel face
    const TSettings& now = UiState.Settings();

    auto* left = new QGroupBox(QStringLiteral(" Обновление экрана через "), this);
    left->setGeometry(8, 6, 172, 130);
    CyclesEdit = new QLineEdit(QString::number(now.Cycles), left);
    CyclesEdit->setGeometry(16, 26, 43, 20);
    // The filter sees keys before the field does, which is how eventFilter discards characters and
    // takes Enter.
    CyclesEdit->installEventFilter(this);
    auto* cyclesLabel = new QLabel(QStringLiteral("циклов микропроцессора"), left);
    cyclesLabel->setGeometry(16, 50, 150, 16);
    Line(left, QRect(8, 74, 156, 4));
    AutoCycles = Check(left, QStringLiteral("Автонастройка скорости"), QRect(12, 90, 156, 20), now.AutoCycles);

    auto* right = new QGroupBox(QStringLiteral(" Видеотерминал (ВТА) "), this);
    right->setGeometry(186, 6, 201, 130);
    CheckChSV = Check(right, QStringLiteral("Частичный сдвиг (ЧСВ)"), QRect(10, 18, 185, 18), now.PartialScroll);
    CheckFF = Check(right, QStringLiteral("Фиксированный формат (ФФ)"), QRect(10, 36, 185, 18), now.FixedFormat);
    auto* brightLabel = new QLabel(QStringLiteral("Яркость экрана:"), right);
    brightLabel->setGeometry(12, 56, 150, 15);
    VTABrightBar = new QScrollBar(Qt::Horizontal, right);
    VTABrightBar->setGeometry(12, 72, 177, 14);
    // The range matches BrightColor: 256 steps of green, then 128 steps towards white.
    VTABrightBar->setRange(0, 383);
    VTABrightBar->setSingleStep(8);
    VTABrightBar->setPageStep(64);
    // Set before valueChanged is connected, so filling in the present value doesn't count as an
    // edit.
    VTABrightBar->setValue(now.Brightness);
    VTABrightBar->setCursor(Qt::PointingHandCursor);
    ClearKeyboardBuffer = Check(right, QStringLiteral("Очищать буфер клавиатуры"), QRect(10, 92, 185, 18), now.ClearKeyboardBuffer);
    ResetLabel = new QLabel(QStringLiteral("при нажатии Reset"), right);
    ResetLabel->setGeometry(29, 108, 150, 15);
    ResetLabel->setCursor(Qt::PointingHandCursor);
    ResetLabel->installEventFilter(this);

    Line(this, QRect(8, 140, 379, 4));
    StandardButton = Button(this, QStringLiteral("Стандартные настройки"), QRect(8, 148, 150, 25));
    OKButton = Button(this, QStringLiteral("OK"), QRect(176, 148, 64, 25));
    CancelButton = Button(this, QStringLiteral("Отмена"), QRect(246, 148, 68, 25));
    UpdateButton = Button(this, QStringLiteral("Применить"), QRect(320, 148, 68, 25));
    UpdateButton->setEnabled(false);

    connect(StandardButton, &QPushButton::clicked, this, &TSetupForm::StandardButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TSetupForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSetupForm::CancelButtonClick);
    connect(UpdateButton, &QPushButton::clicked, this, &TSetupForm::UpdateButtonClick);
    auto enableUpdate = [this] { UpdateButton->setEnabled(true); };
    // clicked is not emitted by setChecked, so values set from code leave the Apply button alone.
    connect(CheckChSV, &QCheckBox::clicked, this, enableUpdate);
    connect(CheckFF, &QCheckBox::clicked, this, enableUpdate);
    connect(ClearKeyboardBuffer, &QCheckBox::clicked, this, enableUpdate);
    connect(AutoCycles, &QCheckBox::clicked, this, [this] {
        CyclesEdit->setEnabled(!AutoCycles->isChecked());
        UpdateButton->setEnabled(true);
    });
    // Fires for setValue as well as for dragging, so the standard brightness also shows at once.
    connect(VTABrightBar, &QScrollBar::valueChanged, this, [this](int position) {
        UpdateButton->setEnabled(true);
        UiState.SetBrightness(position);
    });
    // A processor reset reads the box at the moment it happens.
    connect(ClearKeyboardBuffer, &QCheckBox::toggled, this, [this](bool on) { UiState.SetClearKeyboardBuffer(on); });
}

// Maps a brightness to a screen colour: 0 is black, 255 and 256 are both full green, 300 gives
// (44, 255, 44) and 383 gives (127, 255, 127). Values outside the range are clamped.
QColor TSetupForm::BrightColor(int p)
{
    p = std::clamp(p, 0, 383);
    if (p < 256) return QColor(0, p, 0);
    return QColor(p - 256, 255, p - 256);
}

// Returns false only when the cycles text has a non-digit, and does so before anything is stored,
// so a failed call changes no setting. An empty text, five or more characters, or a zero such as
// "000" keeps the old cycles while the other settings are still applied.
bool TSetupForm::ApplySettings()
{
    // 1. Cycles: one to four digits, not 0; anything else leaves the value as it was.
    const QString text = CyclesEdit->text();
    // Starts from a copy of the present settings, so a field this dialog doesn't set keeps its
    // value through the commit.
    TSettings settings = UiState.Settings();
    if (text.size() >= 1 && text.size() <= 4) {
        bool digits = true;
        // Accepts ASCII digits only. With at most four of them toInt can't overflow, and the
        // largest result is 9999.
        for (QChar c : text) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits) {
            QMessageBox::critical(this, QStringLiteral("Эмулятор Зорван"),
                                  QStringLiteral("«%1» не является целым десятичным числом").arg(text));
            return false;
        }
        const int n = text.toInt();
        if (n != 0) {
            settings.Cycles = n;
            // The loop's control block is set directly, both its standard and its working count,
            // besides the copy kept in the settings.
            M.Run.StandardCycles = n;
            M.Run.CyclesPerUpdate = n;
        }
    }
    // The rest reaches the machine and the windows through the shared state.
    settings.FixedFormat = CheckFF->isChecked();
    settings.PartialScroll = CheckChSV->isChecked();
    settings.AutoCycles = AutoCycles->isChecked();
    settings.Brightness = VTABrightBar->value();
    settings.ClearKeyboardBuffer = ClearKeyboardBuffer->isChecked();
    // While tuning is automatic the field only displays the number, so typing is locked.
    CyclesEdit->setEnabled(!settings.AutoCycles);
    UiState.CommitSettings(settings);
    return true;
}

// Brings three boxes in line with the given settings; cycles, tuning and brightness stay as shown.
// Setting a box to the state it already has emits nothing, so a change that came from this dialog
// doesn't echo back and forth.
void TSetupForm::FollowMachineSettings(const TSettings& settings)
{
    CheckFF->setChecked(settings.FixedFormat);
    CheckChSV->setChecked(settings.PartialScroll);
    ClearKeyboardBuffer->setChecked(settings.ClearKeyboardBuffer);
}

// setText bypasses the key filter and leaves the Apply button alone. A later ApplySettings reads
// this number just like a typed one.
void TSetupForm::ShowTunedCycles(int cycles) { CyclesEdit->setText(QString::number(cycles)); }

void TSetupForm::StandardButtonClick()
{
    // A default-constructed TSettings is the source of the standard values, so they are defined in
    // one place.
    const TSettings standard;
    CheckChSV->setChecked(standard.PartialScroll);
    CheckFF->setChecked(standard.FixedFormat);
    VTABrightBar->setValue(standard.Brightness);
    CyclesEdit->setText(QString::number(standard.Cycles));
    AutoCycles->setChecked(standard.AutoCycles);
    // setChecked above emits no clicked signal, so the handler that locks the field doesn't run
    // and the lock is set here by hand.
    CyclesEdit->setEnabled(!standard.AutoCycles);
    ClearKeyboardBuffer->setChecked(standard.ClearKeyboardBuffer);
    UpdateButton->setEnabled(true);
}

void TSetupForm::OKButtonClick()
{
    // After a rejected number the window stays open with the text in place for correction.
    if (!ApplySettings()) return;
    UpdateButton->setEnabled(false);
    hide();
}

// Hides without touching the widgets, so edits not yet applied are still there if the same dialog
// is shown again.
void TSetupForm::CancelButtonClick() { hide(); }

void TSetupForm::UpdateButtonClick()
{
    if (!ApplySettings()) return;
    UpdateButton->setEnabled(false);
}

// Returning true swallows the event, returning false lets the widget handle it.
bool TSetupForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CyclesEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ApplySettings();
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            UpdateButton->setEnabled(true);
            return false;
        }
        const QString text = key->text();
        // Keys without printable text must pass, or moving and deleting in the field would stop
        // working. Pasting from the field's menu is not a key press at all, hence the digit check
        // in ApplySettings.
        if (text.isEmpty() || !text.at(0).isPrint()) return false;   // cursor keys and the like
        if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
            UpdateButton->setEnabled(true);
            return false;
        }
        return true;   // any other character is discarded
    }
    if (watched == ResetLabel && event->type() == QEvent::MouseButtonPress) {
        // Makes the label act as the second line of the box's caption. The change emits toggled,
        // which updates the shared state, but not clicked, so Apply is enabled separately.
        ClearKeyboardBuffer->setChecked(!ClearKeyboardBuffer->isChecked());
        UpdateButton->setEnabled(true);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Other keys go on to QDialog, where Escape closes the window.
void TSetupForm::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the cycles field only; no default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
