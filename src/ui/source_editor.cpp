/*
 * Draws a line-number margin beside a plain text editor and marks the current line in both. The
 * margin is a child widget laid over space reserved by the viewport margins; it hands painting
 * back to the editor and turns a click into the editor's signal. Current drives both the arrow and
 * the yellow ground, while breakpoints are not stored here but asked of the IsBreakpointLine
 * callback at each paint.
 */
#include "ui/source_editor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "ui/fonts.h"
#include "ui/source_text.h"

namespace {
const QColor CurrentGround(255, 255, 160);
const QColor BreakColor(200, 0, 0);
const QColor ArrowColor(0, 110, 0);
const QColor NumberColor(130, 130, 130);
constexpr int MarkWidth = 14;   // the disc and the arrow, left of the numbers
}  // namespace

// Relies on being a friend of the editor: the block geometry is protected in QPlainTextEdit and
// PaintMargin is private.
class TSourceMargin : public QWidget {
public:
    explicit TSourceMargin(TSourceEditor* editor) : QWidget(editor), Editor(editor) {}
    QSize sizeHint() const override { return {Editor->MarginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { Editor->PaintMargin(event); }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QTextCursor at = Editor->cursorForPosition(QPoint(0, int(event->position().y())));
        const QTextBlock block = at.block();
        if (!block.isValid()) return;
        const QRectF r = Editor->blockBoundingGeometry(block).translated(Editor->contentOffset());
        // cursorForPosition snaps to the nearest text, so without this test a click in the empty
        // space would count for the last line.
        if (event->position().y() > r.bottom()) return;   // below the last line
        emit Editor->MarginClicked(block.blockNumber());
    }

private:
    TSourceEditor* Editor;
};

TSourceEditor::TSourceEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setFont(FixedFont(13));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(8 * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
    setTabChangesFocus(false);
    Margin = new TSourceMargin(this);
    Margin->setCursor(Qt::PointingHandCursor);
    Margin->setToolTip(QStringLiteral("Щелчок ставит или снимает точку останова"));
    // The number of digits can change with the line count, and a text that got shorter may no
    // longer have the current line.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
        setViewportMargins(MarginWidth(), 0, 0, 0);
        if (Current >= blockCount()) SetCurrentLine(-1);
    });
    // A nonzero dy means the text scrolled: the margin's pixels move along with it. Otherwise the
    // rows that changed are repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& r, int dy) {
        if (dy) Margin->scroll(0, dy);
        else Margin->update(0, r.y(), Margin->width(), r.height());
    });
    setViewportMargins(MarginWidth(), 0, 0, 0);
}

int TSourceEditor::MarginWidth() const
{
    const int digits = std::max(3, int(QString::number(std::max(1, blockCount())).size()));
    return MarkWidth + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + 6;
}

void TSourceEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    Margin->setGeometry(QRect(r.left(), r.top(), MarginWidth(), r.height()));
}

void TSourceEditor::UpdateMargin() { Margin->update(); }

QRect TSourceEditor::MarginLineRect(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid()) return {};
    const QRectF g = blockBoundingGeometry(block).translated(contentOffset());
    return QRect(0, int(g.top()), Margin->width(), int(g.height()));
}

int TSourceEditor::FirstVisibleLine() const { return firstVisibleBlock().blockNumber(); }

int TSourceEditor::LastVisibleLine() const
{
    QTextBlock block = firstVisibleBlock();
    int last = block.blockNumber();
    const qreal bottom = viewport()->height();
    for (; block.isValid(); block = block.next()) {
        const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
        if (r.top() >= bottom) break;
        if (r.bottom() <= bottom) last = block.blockNumber();
    }
    return last;
}

void TSourceEditor::PaintMargin(QPaintEvent* event)
{
    QPainter p(Margin);
    p.fillRect(event->rect(), QColor(240, 240, 240));
    p.setFont(font());
    const QFontMetrics fm(font());
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF g = blockBoundingGeometry(block).translated(contentOffset());
        if (g.top() > event->rect().bottom()) break;
        if (!block.isVisible() || g.bottom() < event->rect().top()) continue;
        const int n = block.blockNumber();
        const QRect r(0, int(g.top()), Margin->width(), fm.height());
        if (IsBreakpointLine && IsBreakpointLine(n)) {
            p.setPen(Qt::NoPen);
            p.setBrush(BreakColor);
            // In a row 16 high the disc is min(10, 12) = 10 across and starts 3 below the row's
            // top.
            const int d = std::min(MarkWidth - 4, r.height() - 4);
            p.drawEllipse(QRect(2, r.top() + (r.height() - d) / 2, d, d));
        }
        // Painted after the disc, so the arrow stays visible on a current line that has a
        // breakpoint.
        if (n == Current) {
            p.setPen(Qt::NoPen);
            p.setBrush(ArrowColor);
            const int cy = r.center().y();
            const QPoint arrow[3] = {{MarkWidth - 10, cy - 4}, {MarkWidth - 2, cy}, {MarkWidth - 10, cy + 4}};
            p.drawPolygon(arrow, 3);
        }
        p.setPen(NumberColor);
        p.drawText(QRect(MarkWidth, r.top(), Margin->width() - MarkWidth - 4, r.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(n + 1));
    }
}

void TSourceEditor::SetCurrentLine(int line)
{
    if (line >= blockCount()) line = -1;
    // An unchanged line must not scroll: the owner calls this repeatedly, and the user may have
    // scrolled away to read.
    if (line == Current) return;
    Current = line;
    UpdateMarks();
    if (line >= 0 && (line < FirstVisibleLine() || line > LastVisibleLine())) {
        // A few lines of what comes before it stay in view.
        const int rows = std::max(1, LastVisibleLine() - FirstVisibleLine() + 1);
        verticalScrollBar()->setValue(std::max(0, line - rows / 3));
    }
    Margin->update();
}

void TSourceEditor::UpdateMarks()
{
    QList<QTextEdit::ExtraSelection> marks;
    if (Current >= 0) {
        QTextEdit::ExtraSelection s;
        s.format.setBackground(CurrentGround);
        // The cursor has no selection, so this property is what stretches the ground over the
        // whole row.
        s.format.setProperty(QTextFormat::FullWidthSelection, true);
        s.cursor = QTextCursor(document()->findBlockByNumber(Current));
        marks.push_back(s);
    }
    setExtraSelections(marks);
}

void TSourceEditor::GoTo(int line, int column)
{
    const QTextBlock block = document()->findBlockByNumber(std::max(0, line - 1));
    if (!block.isValid()) return;
    QTextCursor c(block);
    c.setPosition(block.position() + ColumnPosition(block.text(), column));
    setTextCursor(c);
    centerCursor();
    setFocus();
}
