#pragma once
#include <QWidget>
#include <vector>

// A column of fixed-pitch lines with a margin on the left, painted from
// what its owner gives it; only the lines in view are asked for. The text
// may be shifted sideways by whole characters.
class TLineView : public QWidget {
    Q_OBJECT
public:
    struct TLine {
        QString Text;
        bool Mark = false;        // a breakpoint's disc in the margin
        bool Current = false;     // the current instruction: an arrow and a yellow ground
        bool Selected = false;    // the marked line: a blue ground
        bool operator==(const TLine&) const = default;
    };
    explicit TLineView(QWidget* parent = nullptr);

    static constexpr int Margin = 14;
    int LineHeight() const;
    // Lines that fit the height.
    int VisibleLines() const;
    // Characters that fit the width right of the margin.
    int VisibleColumns() const;
    // Where line i is drawn.
    QRect LineRect(int i) const;
    // Repaints only when a line changed.
    void SetLines(std::vector<TLine> lines);
    const std::vector<TLine>& Lines() const { return Shown; }
    // The first character drawn of each line.
    void SetFirstColumn(int column);
    int FirstColumn() const { return Column; }
    QSize sizeHint() const override;
    int Columns = 40;       // the width asked for, in characters
    int Rows = 16;          // the height asked for, in lines

signals:
    void MarginClicked(int line);
    void LineClicked(int line);
    // The second press of a double click right of the margin.
    void LineDoubleClicked(int line);
    // Wheel or keys: lines to move, up negative.
    void Scrolled(int lines);
    // Shift+wheel or Left/Right: characters to move sideways.
    void ScrolledSideways(int columns);
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<TLine> Shown;
    int Column = 0;
};
