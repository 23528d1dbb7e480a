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

#include "ui/pku_form.h"
#include "ui/fonts.h"
#include "ui/main_form.h"
#include "ui/keyboard_form.h"
#include "ui/terminal_form.h"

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

TSetupForm::TSetupForm(CMachine& machine, TForms& forms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      M(machine), Forms(forms)
{
    setWindowTitle(QStringLiteral("Настройки эмулятора"));
    setModal(false);
    setFixedSize(395, 180);
    setFont(CondensedFont(11));   // the dialog's layout is drawn for a narrow 11-pixel face

    auto* left = new QGroupBox(QStringLiteral(" Обновление экрана через "), this);
    left->setGeometry(8, 6, 172, 130);
    CyclesEdit = new QLineEdit(QStringLiteral("2000"), left);
    CyclesEdit->setGeometry(16, 26, 43, 20);
    CyclesEdit->installEventFilter(this);
    auto* cyclesLabel = new QLabel(QStringLiteral("циклов микропроцессора"), left);
    cyclesLabel->setGeometry(16, 50, 150, 16);
    Line(left, QRect(8, 74, 156, 4));
    AutoCycles = Check(left, QStringLiteral("Автонастройка скорости"), QRect(12, 90, 156, 20), false);

    auto* right = new QGroupBox(QStringLiteral(" Видеотерминал (ВТА) "), this);
    right->setGeometry(186, 6, 201, 130);
    CheckChSV = Check(right, QStringLiteral("Частичный сдвиг (ЧСВ)"), QRect(10, 18, 185, 18), false);
    CheckFF = Check(right, QStringLiteral("Фиксированный формат (ФФ)"), QRect(10, 36, 185, 18), false);
    auto* brightLabel = new QLabel(QStringLiteral("Яркость экрана:"), right);
    brightLabel->setGeometry(12, 56, 150, 15);
    VTABrightBar = new QScrollBar(Qt::Horizontal, right);
    VTABrightBar->setGeometry(12, 72, 177, 14);
    VTABrightBar->setRange(0, 383);
    VTABrightBar->setSingleStep(8);
    VTABrightBar->setPageStep(64);
    VTABrightBar->setValue(256);
    VTABrightBar->setCursor(Qt::PointingHandCursor);
    ClearKeyboardBuffer = Check(right, QStringLiteral("Очищать буфер клавиатуры"), QRect(10, 92, 185, 18), true);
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
    connect(CheckChSV, &QCheckBox::clicked, this, enableUpdate);
    connect(CheckFF, &QCheckBox::clicked, this, enableUpdate);
    connect(ClearKeyboardBuffer, &QCheckBox::clicked, this, enableUpdate);
    connect(AutoCycles, &QCheckBox::clicked, this, [this] {
        CyclesEdit->setEnabled(!AutoCycles->isChecked());
        UpdateButton->setEnabled(true);
    });
    connect(VTABrightBar, &QScrollBar::valueChanged, this, [this](int position) {
        UpdateButton->setEnabled(true);
        if (Forms.TerminalForm) Forms.TerminalForm->SetTextColor(BrightColor(position));
    });
}

QColor TSetupForm::BrightColor(int p)
{
    p = std::clamp(p, 0, 383);
    if (p < 256) return QColor(0, p, 0);
    return QColor(p - 256, 255, p - 256);
}

bool TSetupForm::ApplySettings()
{
    // 1. Cycles: one to four digits, not 0; anything else leaves the value as it was.
    const QString text = CyclesEdit->text();
    if (text.size() >= 1 && text.size() <= 4) {
        bool digits = true;
        for (QChar c : text) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits) {
            QMessageBox::critical(this, QStringLiteral("Эмулятор Зорван"),
                                  QStringLiteral("«%1» не является целым десятичным числом").arg(text));
            return false;
        }
        const int n = text.toInt();
        if (n != 0) {
            M.Run.StandardCycles = n;
            M.Run.CyclesPerUpdate = n;
        }
    }
    // 2.–3. Terminal modes.
    M.Terminal.FixedFormat = CheckFF->isChecked();
    M.Terminal.FullScroll = !CheckChSV->isChecked();
    // 4.–5. Status lines follow "Режим работы".
    const bool statusLines = Forms.MainForm && Forms.MainForm->N21->isChecked();
    if (Forms.TerminalForm) Forms.TerminalForm->ShowStatusLine(statusLines);
    if (Forms.PKUForm) Forms.PKUForm->ShowMessageLine();
    // 6.–7. Automatic speed tuning.
    CyclesEdit->setEnabled(!AutoCycles->isChecked());
    M.Run.AutoSpeed = AutoCycles->isChecked();
    // 8. The fixed-format lamp.
    if (Forms.KeyboardForm) Forms.KeyboardForm->UpdateKeyboardLamps();
    // 9. The panel's switch pictures follow its popup item.
    if (Forms.PKUForm) Forms.PKUForm->LoadGlyphs(-1);
    return true;
}

void TSetupForm::StandardButtonClick()
{
    CheckChSV->setChecked(false);
    CheckFF->setChecked(false);
    VTABrightBar->setValue(256);
    CyclesEdit->setText(QStringLiteral("2000"));
    AutoCycles->setChecked(false);
    CyclesEdit->setEnabled(true);
    ClearKeyboardBuffer->setChecked(true);
    UpdateButton->setEnabled(true);
}

void TSetupForm::OKButtonClick()
{
    if (!ApplySettings()) return;
    UpdateButton->setEnabled(false);
    hide();
}

void TSetupForm::CancelButtonClick() { hide(); }

void TSetupForm::UpdateButtonClick()
{
    if (!ApplySettings()) return;
    UpdateButton->setEnabled(false);
}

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
        if (text.isEmpty() || !text.at(0).isPrint()) return false;   // cursor keys and the like
        if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
            UpdateButton->setEnabled(true);
            return false;
        }
        return true;   // any other character is discarded
    }
    if (watched == ResetLabel && event->type() == QEvent::MouseButtonPress) {
        ClearKeyboardBuffer->setChecked(!ClearKeyboardBuffer->isChecked());
        UpdateButton->setEnabled(true);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSetupForm::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the cycles field only; no default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
