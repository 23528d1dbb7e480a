#pragma once
#include <QDialog>
#include <array>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// The help window: seven pages read from the data folder.
class THelpForm : public QDialog {
    Q_OBJECT
public:
    explicit THelpForm(const std::string& dataFolder, QWidget* parent = nullptr);

    QLabel* UpperLabel;
    std::array<QLabel*, 7> PageLabels{};   // Label1..Label7
    QTextEdit* PageText;
    QPushButton* CloseButton;

    static const std::array<const char*, 7> PageNames;
    // Loads page i (0..6) into the memo; a missing or unreadable file is
    // reported naming it and the memo keeps its text.
    bool LoadPage(int i);
    // Highlight label i (−1: none).
    void Highlight(int i);
    int Highlighted() const;
    // Where the pages are read from, at each page chosen.
    std::string DataFolder;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int HighlightedLabel = -1;
};
