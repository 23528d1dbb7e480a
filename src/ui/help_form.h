#pragma once
#include <QDialog>
#include <array>

#include "core/machine.h"
#include "ui/forms.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// The help window: five pages read from the data folder.
class THelpForm : public QDialog {
    Q_OBJECT
public:
    THelpForm(CMachine& machine, TForms& forms, QWidget* parent = nullptr);

    QLabel* UpperLabel;
    std::array<QLabel*, 5> PageLabels{};   // Label1..Label5
    QTextEdit* Memo1;
    QPushButton* CloseButton;

    static const std::array<const char*, 5> PageNames;
    // Loads page i (0..4) into the memo; a missing or unreadable file is
    // reported naming it and the memo keeps its text.
    bool LoadPage(int i);
    // Highlight label i (−1: none).
    void Highlight(int i);
    int Highlighted() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForms& Forms;
    int HighlightedLabel = -1;
};
