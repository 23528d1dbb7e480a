/*
 * Asks for one hexadecimal address or a range in a modal dialog and returns nothing when it is
 * cancelled. ProblemText is the one judge of the input: Check uses it to show the message and
 * enable OK, and the accept handler asks it again. The static Ask functions build the dialog, run
 * it and parse the accepted text.
 */
#include "ui/address_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

#include "core/hex_parse.h"
#include "ui/fonts.h"

TAddressDialog::TAddressDialog(TKind kind, const QString& title, const QString& prompt, const QString& initial,
                               QWidget* parent)
    : QDialog(parent), Kind(kind)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    Prompt = new QLabel(prompt, this);
    layout->addWidget(Prompt);
    Edit = new QLineEdit(initial, this);
    Edit->setFont(FixedFont(13));
    // What the hex grammar is written in: digits, a 0x or an h, blanks; a
    // range's comma or dash.
    const QString pattern = kind == TKind::Address ? QStringLiteral("[0-9A-Fa-fxXhH ]{0,16}")
                                                   : QStringLiteral("[0-9A-Fa-fxXhH ,\\-]{0,33}");
    // The validator limits only characters and length; text such as xxhh gets through it and is
    // left to ProblemText.
    Edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), Edit));
    layout->addWidget(Edit);
    Problem = new QLabel(this);
    QPalette p = Problem->palette();
    p.setColor(QPalette::WindowText, QColor(160, 0, 0));
    Problem->setPalette(p);
    layout->addWidget(Problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    // Accepting depends on the text itself and not only on the state of the OK button.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (ProblemText().isEmpty()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textChanged also fires when code sets the text, while textEdited fires only for the user's
    // edits; that is why only the latter sets Typed.
    connect(Edit, &QLineEdit::textChanged, this, &TAddressDialog::Check);
    // What is wrong is said once the user has typed.
    connect(Edit, &QLineEdit::textEdited, this, [this] {
        Typed = true;
        Check();
    });
    // The line of the problem keeps its room, so the dialog does not jump.
    int widest = 0;
    for (const QString& t : {QStringLiteral("Введите начало и конец, например 2000,20FF"),
                             QStringLiteral("Адрес - шестнадцатеричное число от 0000 до FFFF")})
        widest = std::max(widest, Problem->fontMetrics().horizontalAdvance(t));
    Problem->setMinimumWidth(widest + 8);
    Problem->setMinimumHeight(Problem->fontMetrics().height());
    Edit->selectAll();
    // Sets the OK button for the initial text. A range dialog opens empty, so OK starts disabled,
    // yet no message shows because Typed is still false.
    Check();
}

std::optional<uint16_t> TAddressDialog::ParseAddress(const QString& text)
{
    return ParseHexAddress(text.toStdString());
}

std::optional<std::pair<uint16_t, uint16_t>> TAddressDialog::ParseRange(const QString& text)
{
    return ParseHexRange(text.toStdString());
}

QString TAddressDialog::ProblemText() const
{
    const QString t = Edit->text();
    if (Kind == TKind::Address) {
        if (t.trimmed().isEmpty()) return QStringLiteral("Введите адрес от 0000 до FFFF");
        return ParseAddress(t) ? QString() : QStringLiteral("Адрес - шестнадцатеричное число от 0000 до FFFF");
    }
    const std::string text = t.toStdString();
    const auto parts = SplitHexRange(text);
    // The checks go from the form of the range to each end and then to their order, so the message
    // names the first thing to mend. 20FF,2000 fails only the last check; equal ends pass as a
    // range of one address.
    if (!parts) return QStringLiteral("Введите начало и конец, например 2000,20FF");
    const auto first = ParseHexAddress(parts->first);
    const auto last = ParseHexAddress(parts->second);
    if (!first) return QStringLiteral("Введите начальный адрес");
    if (!last) return QStringLiteral("Введите конечный адрес");
    if (*first > *last) return QStringLiteral("Начальный адрес больше конечного");
    return {};
}

void TAddressDialog::Check()
{
    const QString problem = ProblemText();
    Problem->setText(Typed ? problem : QString());
    OkButton->setEnabled(problem.isEmpty());
}

std::optional<uint16_t> TAddressDialog::AskAddress(QWidget* parent, const QString& title, const QString& prompt,
                                                   uint16_t initial)
{
    // Pads to four digits and uses capitals, so 255 is offered as 00FF. The text starts selected,
    // and typing replaces it.
    TAddressDialog d(TKind::Address, title, prompt, QStringLiteral("%1").arg(initial, 4, 16, QLatin1Char('0')).toUpper(),
                     parent);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // Acceptance required an empty ProblemText, which for an address means this same parse
    // succeeded.
    return ParseAddress(d.Edit->text());
}

std::optional<std::pair<uint16_t, uint16_t>> TAddressDialog::AskRange(QWidget* parent, const QString& title,
                                                                      const QString& prompt)
{
    TAddressDialog d(TKind::Range, title, prompt, QString(), parent);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return ParseRange(d.Edit->text());
}
