#include "ui/address_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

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
    // Hex digits only, at most four a number; the comma of a range may carry blanks.
    const QString pattern = kind == TKind::Address ? QStringLiteral("[0-9A-Fa-f]{0,4}")
                                                   : QStringLiteral("[0-9A-Fa-f]{0,4} *,? *[0-9A-Fa-f]{0,4}");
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
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (ProblemText().isEmpty()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Edit, &QLineEdit::textChanged, this, &TAddressDialog::Check);
    // The line of the problem keeps its room, so the dialog does not jump.
    Problem->setMinimumWidth(Problem->fontMetrics().horizontalAdvance(
        QStringLiteral("Начальный адрес больше конечного")) + 8);
    Problem->setMinimumHeight(Problem->fontMetrics().height());
    Edit->selectAll();
    Check();
}

std::optional<uint16_t> TAddressDialog::ParseAddress(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9A-Fa-f]{1,4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return uint16_t(m.captured(1).toUInt(nullptr, 16));
}

std::optional<std::pair<uint16_t, uint16_t>> TAddressDialog::ParseRange(const QString& text)
{
    const int comma = text.indexOf(u',');
    if (comma < 0) return std::nullopt;
    const auto first = ParseAddress(text.left(comma));
    const auto last = ParseAddress(text.mid(comma + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return std::pair(*first, *last);
}

QString TAddressDialog::ProblemText() const
{
    const QString t = Edit->text();
    if (Kind == TKind::Address) {
        if (t.trimmed().isEmpty()) return QStringLiteral("Введите адрес от 0000 до FFFF");
        return ParseAddress(t) ? QString() : QStringLiteral("Адрес - от одной до четырёх шестнадцатеричных цифр");
    }
    const int comma = t.indexOf(u',');
    if (comma < 0) return QStringLiteral("Введите начало и конец через запятую");
    const auto first = ParseAddress(t.left(comma));
    const auto last = ParseAddress(t.mid(comma + 1));
    if (!first) return QStringLiteral("Введите начальный адрес");
    if (!last) return QStringLiteral("Введите конечный адрес");
    if (*first > *last) return QStringLiteral("Начальный адрес больше конечного");
    return {};
}

void TAddressDialog::Check()
{
    const QString problem = ProblemText();
    Problem->setText(problem);
    OkButton->setEnabled(problem.isEmpty());
}

std::optional<uint16_t> TAddressDialog::AskAddress(QWidget* parent, const QString& title, const QString& prompt,
                                                   uint16_t initial)
{
    TAddressDialog d(TKind::Address, title, prompt, QStringLiteral("%1").arg(initial, 4, 16, QLatin1Char('0')).toUpper(),
                     parent);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return ParseAddress(d.Edit->text());
}

std::optional<std::pair<uint16_t, uint16_t>> TAddressDialog::AskRange(QWidget* parent, const QString& title,
                                                                      const QString& prompt)
{
    TAddressDialog d(TKind::Range, title, prompt, QString(), parent);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return ParseRange(d.Edit->text());
}
