#pragma once
#include <QDialog>
#include <cstdint>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

// A small dialog that asks for one hexadecimal address (0000 to FFFF) or a
// range of two ("2000,2047", "2000-2047" or "2000 2047"), in the hex grammar
// of every field. "OK" is taken only while the text is good; once the user
// has typed, the line under the field says what is wrong with it.
class TAddressDialog : public QDialog {
    Q_OBJECT
public:
    enum class TKind { Address, Range };
    TAddressDialog(TKind kind, const QString& title, const QString& prompt, const QString& initial,
                   QWidget* parent = nullptr);

    QLineEdit* Edit;
    QLabel* Prompt;
    QLabel* Problem;
    QPushButton* OkButton;

    // The text read as an address or a range; none while it is not good.
    static std::optional<uint16_t> ParseAddress(const QString& text);
    static std::optional<std::pair<uint16_t, uint16_t>> ParseRange(const QString& text);
    // What is wrong with the text, or an empty string when it is good.
    QString ProblemText() const;

    // Runs the dialog; none when cancelled.
    static std::optional<uint16_t> AskAddress(QWidget* parent, const QString& title, const QString& prompt,
                                              uint16_t initial);
    static std::optional<std::pair<uint16_t, uint16_t>> AskRange(QWidget* parent, const QString& title,
                                                                 const QString& prompt);

private:
    TKind Kind;
    bool Typed = false;   // a key has changed the text
    void Check();
};
