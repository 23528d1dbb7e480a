#pragma once
#include <QPlainTextEdit>
#include <functional>

// The text of a program in the fixed-pitch face, with a margin of line
// numbers on its left. The margin shows a breakpoint's disc on the lines its
// owner names and an arrow at the current line, whose ground is yellow; a
// click there asks for a breakpoint.
class TSourceEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TSourceEditor(QWidget* parent = nullptr);

    // What the margin shows beside a line (0-based).
    std::function<bool(int line)> IsBreakpointLine;

    // The line of the current instruction (0-based; -1: none): marked, and
    // scrolled into view when it is out of it. The text cursor stays.
    void SetCurrentLine(int line);
    int CurrentLine() const { return Current; }
    // Repaints the margin (breakpoints changed).
    void UpdateMargin();
    // The text cursor to a 1-based line and column (the assembler's), the line in view.
    void GoTo(int line, int column);
    // The lines of the text in view, first and last (0-based).
    int FirstVisibleLine() const;
    int LastVisibleLine() const;
    // Where a line is drawn in the margin, in the margin's coordinates.
    QRect MarginLineRect(int line) const;

    QWidget* Margin;
    int MarginWidth() const;

signals:
    void MarginClicked(int line);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TSourceMargin;
    int Current = -1;
    void PaintMargin(QPaintEvent* event);
    void UpdateMarks();
};
